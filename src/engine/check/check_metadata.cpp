// The stream check of onMetaData: where it stands, and what it claims against what the tags
// show.

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "engine/amf_document.h"
#include "engine/check/check_codes.h"
#include "engine/check/check_text.h"
#include "engine/check/stream_check.h"

namespace engine {

using checktext::Say;

namespace {

// The numbers of an array or object; NaN for a value that is not one.
std::vector<double> Numbers(const AmfValue& array) {
    std::vector<double> out;
    if (!array.hasChildren()) return out;
    out.reserve(array.children.size());
    for (const AmfValue& value : array.children)
        out.push_back(value.type == AmfType::Number ? value.number : NAN);
    return out;
}

// Kilobits per second of `bytes` over `spanMs`.
double Rate(std::uint64_t bytes, std::uint32_t spanMs) {
    return static_cast<double>(bytes) * 8.0 / spanMs;
}

}  // namespace

void StreamCheck::CheckScript(const ObservedTag& tag) {
    // Only a body librtmp decodes whole counts (see amf_guard.h).
    if (tag.script == nullptr || !tag.script->isOnMetaData()) return;
    const std::span<const std::uint8_t> body(tag.rest, tag.restSize);
    const bool same = m_metaDataCount > 0 && std::ranges::equal(body, m_lastMetaData);
    m_lastMetaData.assign(body.begin(), body.end());
    if (++m_metaDataCount > 1) {
        // A live muxer sends its onMetaData again for players that join late: one count.
        if (same) {
            CountRepeat(m_metaRepeats, codes::kMetaRepeatedSame, tag, "onMetaData");
            return;
        }
        Add(codes::kMetaRepeated, tag.offset, tag.row,
            Say("onMetaData again (number ", m_metaDataCount,
                "): players take the values of one of them, the check those of the first"));
        return;
    }
    if (tag.row != 0) {
        Add(codes::kMetaNotFirst, tag.offset, tag.row,
            Say("onMetaData is not the first tag but row ", tag.row,
                ": players look for it at the start"));
    }
    MetaData meta;
    meta.offset = tag.offset;
    meta.row = tag.row;
    const AmfValue* fields = tag.script->firstObject(1, true);
    for (std::size_t k = 0; fields != nullptr && k < fields->children.size(); ++k) {
        const AmfValue& field = fields->children[k];
        const std::string_view name = field.key;
        if (field.type == AmfType::Number && std::isfinite(field.number)) {
            const double number = field.number;
            if (name == "duration") meta.duration = number;
            if (name == "filesize") meta.filesize = number;
            if (name == "width") meta.width = number;
            if (name == "height") meta.height = number;
            if (name == "framerate") meta.framerate = number;
            if (name == "videodatarate") meta.videodatarate = number;
            if (name == "audiodatarate") meta.audiodatarate = number;
        } else if (name == "keyframes" && field.type == AmfType::Object) {
            meta.hasKeyframes = true;
            for (const AmfValue& list : field.children) {
                if (list.key == "times") meta.times = Numbers(list);
                if (list.key == "filepositions") meta.filepositions = Numbers(list);
            }
        }
    }
    m_metaData = std::move(meta);
}

void StreamCheck::CompareMetaData(std::int64_t endOfData) {
    if (!m_metaData) return;
    const MetaData& meta = *m_metaData;
    CompareDuration(meta);
    if (meta.filesize && *meta.filesize > 0 && *meta.filesize != static_cast<double>(endOfData)) {
        Add(codes::kMetaFilesize, meta.offset, meta.row,
            Say("onMetaData filesize is ", *meta.filesize, " bytes, the file has ", endOfData));
    }
    if (meta.width && meta.height && m_firstPicture &&
        (*meta.width != m_firstPicture->width || *meta.height != m_firstPicture->height)) {
        Add(codes::kMetaSize, meta.offset, meta.row,
            Say("onMetaData says ", *meta.width, "x", *meta.height, ", ", m_firstPictureSource, " ",
                m_firstPicture->width, "x", m_firstPicture->height));
    }
    CompareRates(meta);
    if (meta.hasKeyframes) CompareKeyframes(meta);
}

// A duration of 0 is what a live writer leaves when it cannot go back (as is a filesize of 0).
// The duration is the span of the media: a writer that shifts every timestamp (FFmpeg's
// -output_ts_offset) shifts the first one too, which W303 reports.
void StreamCheck::CompareDuration(const MetaData& meta) {
    if (!meta.duration || *meta.duration <= 0 || (!m_video.seen && !m_audio.seen)) return;
    const std::uint32_t firstMs = std::min(m_video.seen ? m_video.first : UINT32_MAX,
                                           m_audio.seen ? m_audio.first : UINT32_MAX);
    const std::uint32_t lastMs =
        std::max(m_video.seen ? m_video.last : 0, m_audio.seen ? m_audio.last : 0);
    const std::uint32_t spanMs = lastMs >= firstMs ? lastMs - firstMs : 0;
    if (std::fabs(*meta.duration * 1000.0 - spanMs) <= m_options.jumpThresholdMs) return;
    Add(codes::kMetaDuration, meta.offset, meta.row,
        firstMs == 0
            ? Say("onMetaData duration is ", *meta.duration, " s, the last timestamp ",
                  lastMs / 1000.0, " s")
            : Say("onMetaData duration is ", *meta.duration, " s, the timestamps span ",
                  spanMs / 1000.0, " s, from ", firstMs / 1000.0, " to ", lastMs / 1000.0, " s"));
}

// onMetaData describes the default track of each stream (track 0: the legacy tags, or the
// Enhanced RTMP tags without a multitrack header), never the sum of the tracks.
void StreamCheck::CompareRates(const MetaData& meta) {
    static const TrackTimes kNoTrack;
    auto defaultTrack = [&](bool video) -> const TrackTimes& {
        const auto found = m_tracks.find({video, std::uint8_t{0}});
        return found == m_tracks.end() ? kNoTrack : found->second;
    };
    const TrackTimes& video = defaultTrack(true);
    const TrackTimes& audio = defaultTrack(false);
    if (meta.framerate && *meta.framerate > 0 && video.frames >= 2 && video.last > video.first) {
        const double shown =
            static_cast<double>(video.frames - 1) * 1000.0 / (video.last - video.first);
        if (std::fabs(*meta.framerate - shown) > 0.1 * shown) {
            Add(codes::kMetaFramerate, meta.offset, meta.row,
                Say("onMetaData framerate is ", *meta.framerate, ", the video tags show ",
                    std::round(shown * 100) / 100, " frames per second"));
        }
    }
    // Writers count data rates in kilobits of 1000 or of 1024 bits and from the encoder's
    // target, not the frames: only a rate off by more than half is worth a word.
    auto rate = [&](const std::optional<double>& claimed, const TrackTimes& track, const char* name,
                    const CheckCode& code) {
        if (!claimed || *claimed <= 0 || !track.seen || track.last <= track.first) return;
        const double shown = Rate(track.bytes, track.last - track.first);
        if (*claimed < 0.5 * shown || *claimed > 2.0 * shown) {
            Add(code, meta.offset, meta.row,
                Say("onMetaData ", name, "datarate is ", *claimed, " kbit/s, the ", name,
                    " tags show ", std::round(shown), " kbit/s"));
        }
    };
    rate(meta.videodatarate, video, "video", codes::kMetaVideoRate);
    rate(meta.audiodatarate, audio, "audio", codes::kMetaAudioRate);
}

// Each entry of the keyframes index against the key frames the walk met.
void StreamCheck::CompareKeyframes(const MetaData& meta) {
    if (meta.times.size() != meta.filepositions.size()) {
        Add(codes::kMetaKeyframesShape, meta.offset, meta.row,
            Say("keyframes index has ", meta.times.size(), " times but ", meta.filepositions.size(),
                " filepositions"));
    }
    const std::size_t entries = std::min(meta.times.size(), meta.filepositions.size());
    std::size_t wrong = 0;
    std::size_t firstWrong = 0;
    for (std::size_t i = 0; i < entries; ++i) {
        const double position = meta.filepositions[i];
        // The first key frame at or after the position; its lead tag lies after the key frame
        // before it, so one look finds either.
        const auto found = std::lower_bound(
            m_keyFrames.begin(), m_keyFrames.end(), position,
            [](const KeyFrame& k, double p) { return static_cast<double>(k.offset) < p; });
        // Times are seconds; writers round them to the millisecond or keep the double.
        const bool matches = found != m_keyFrames.end() &&
                             (static_cast<double>(found->offset) == position ||
                              (found->lead >= 0 && static_cast<double>(found->lead) == position)) &&
                             std::fabs(meta.times[i] * 1000.0 - found->timestamp) <= 1.0;
        if (!matches && wrong++ == 0) firstWrong = i;
    }
    if (wrong == 0 && entries == m_keyFrames.size()) return;
    std::string text =
        Say("keyframes index has ", entries, " entries for ", m_keyFrames.size(), " key frames");
    if (wrong > 0) {
        text += Say("; ", wrong, " point to no key frame or give another time, the first entry ",
                    firstWrong, " (fileposition ", meta.filepositions[firstWrong], ", time ",
                    meta.times[firstWrong], " s)");
    }
    Add(codes::kMetaKeyframes, meta.offset, meta.row, text);
}

}  // namespace engine
