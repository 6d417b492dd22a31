#include "cli/json_report.h"

#include <rapidjson/filewritestream.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/json_objects.h"
#include "cli/json_stream.h"
#include "cli/row_texts.h"
#include "cli/utf8_text.h"
#include "engine/enhanced_fourcc.h"

namespace cli {
namespace {

using Writer = JsonWriter;

// 1 << 20 is 1,048,576 bytes, collected before each write to the FILE.
constexpr std::size_t kOutputBuffer = 1 << 20;

// The helpers write through RapidJSON's writer or JsonStream alike.
template <class W>
void Key(W& w, std::string_view key) {
    w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
}

// The keys of the long arrays' objects are the literals of this file.
void Key(JsonStream& w, std::string_view key) {
    w.PlainKey(key);
}

// Texts of the program itself, UTF-8 by construction.
template <class W>
void OwnText(W& w, std::string_view text) {
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// Texts from outside (the path, the file's metadata), which JSON can only carry as UTF-8.
template <class W>
void ForeignText(W& w, std::string_view text) {
    if (IsValidUtf8(text)) {
        OwnText(w, text);
    } else {
        OwnText(w, ToValidUtf8(text));
    }
}

// The value of the member whose key was just written, an array of an entry a tag, through
// JsonStream: RapidJSON puts the colon and counts the value, its stream is written out, and the
// array follows on the same FILE.
template <class Entries>
bool LongArray(Writer& w, rapidjson::FileWriteStream& stream, std::FILE* out, Entries entries) {
    w.RawValue("", 0, rapidjson::kArrayType);
    stream.Flush();
    JsonStream array(out);
    array.StartArray();
    entries(array);
    array.EndArray();
    return array.Flush();
}

void Segments(JsonStream& w, const engine::SegmentList& segments) {
    for (const engine::FlvSegPos& segment : segments) {
        w.StartArray();
        w.Int64(segment.beginPos);
        w.Int64(segment.endPos);
        w.EndArray();
    }
}

void Tags(JsonStream& w, const presentation::AnalysisSession& session) {
    RowTexts texts(session.rows());
    for (std::int32_t row = 0; row < session.rows().rowCount(); ++row) {
        WriteTagObject(w, session, texts, row);
    }
}

// The grid's items as texts; `more` adds members after them.
template <class More>
void Items(Writer& w, const std::vector<presentation::GridItem>& items, More more) {
    w.StartObject();
    for (const presentation::GridItem& item : items) {
        Key(w, item.name);
        ForeignText(w, item.value);
    }
    // Runs while the object is still open, so `more` may only write whole key and value pairs.
    more();
    w.EndObject();
}

// A metadata number; the engine's -1 stands for a field no script tag held.
void MetaNumber(Writer& w, std::string_view key, std::int32_t value) {
    Key(w, key);
    // Every negative value becomes null, not only -1; 0 is kept as a number.
    if (value < 0) {
        w.Null();
    } else {
        w.Int(value);
    }
}

// A metadata text; empty when no script tag held it.
void MetaText(Writer& w, std::string_view key, const std::string& value) {
    Key(w, key);
    // An empty text comes out as null, never as "".
    if (value.empty()) {
        w.Null();
    } else {
        ForeignText(w, value);
    }
}

// The fields of the script tags, in the order of the "MetaData" items, as they were held: without
// the grid's formatting, and before the grid completes videocodecid, profile and level from the
// video tags.
void MetadataValues(Writer& w, const engine::FlvMetaData& m) {
    // All ten keys are written even when their values are null, so a reader can rely on their
    // presence.
    w.StartObject();
    MetaText(w, "server", m.Server);
    MetaNumber(w, "videocodecid", m.videocodecid);
    MetaNumber(w, "width", m.width);
    MetaNumber(w, "height", m.height);
    MetaNumber(w, "videodatarate", m.videodatarate);
    MetaNumber(w, "framerate", m.framerate);
    MetaText(w, "profile", m.profile);
    MetaText(w, "level", m.level);
    MetaNumber(w, "audiocodecid", m.audiocodecid);
    MetaNumber(w, "audiodatarate", m.audiodatarate);
    w.EndObject();
}

void Intervals(JsonStream& w, const engine::TimestampList& timestamps) {
    engine::ForEachInterval(timestamps, [&w](std::int32_t interval) { w.Int(interval); });
}

// The first byte's codes and the fields after it, as numbers beside the texts, each only for
// the tags that have it.
template <class W>
void TagFactKeys(W& w, const presentation::TagRows& rows, const presentation::TagRecord& tag) {
    constexpr int kAudio = 8;
    constexpr int kVideo = 9;
    const bool enhanced = tag.tagType == kVideo ? engine::IsEnhancedVideo(tag.firstByte)
                                                : engine::IsEnhancedAudio(tag.firstByte);
    if (tag.tagType == kVideo) {
        // An Enhanced tag's low nibble is its PacketType, and its FrameType has three bits.
        if (!enhanced) {
            Key(w, "codecId");
            w.Int(tag.firstByte & 0x0F);
        }
        Key(w, "frameType");
        w.Int((tag.firstByte >> 4) & (enhanced ? 0x07 : 0x0F));
    } else if (tag.tagType == kAudio) {
        Key(w, "soundFormat");
        w.Int(tag.firstByte >> 4);
    }
    if (tag.packetType != presentation::TagRecord::kNoPacketType) {
        Key(w, "packetType");
        w.Int(static_cast<int>(tag.packetType));
    }
    if (tag.hasCompositionTime != 0) {
        Key(w, "compositionTime");
        w.Int(tag.compositionTime);
    }
    const std::string_view fourCc = rows.fourCc(tag);
    if (enhanced && !fourCc.empty()) {
        Key(w, "fourCC");
        ForeignText(w, fourCc);
    }
}

}  // namespace

template <class W>
void WriteTagObject(W& w, const presentation::AnalysisSession& session, RowTexts& texts,
                    std::int32_t row) {
    const presentation::TagRecord& tag = session.rows().record(row);
    const engine::SegmentList& segments = session.parser().segments();
    w.StartObject();
    Key(w, "number");
    w.Int(row);
    Key(w, "type");
    OwnText(w, texts.type(row));
    Key(w, "tagType");
    w.Int(tag.tagType);
    Key(w, "dataSize");
    w.Int(tag.dataSize);
    Key(w, "timestamp");
    w.Uint(tag.timestamp);
    Key(w, "streamId");
    w.Int(tag.streamId);
    Key(w, "firstByte");
    OwnText(w, texts.firstByte(row));
    TagFactKeys(w, session.rows(), tag);
    // Every reported tag has its segment; null stands for one that is missing all the same.
    const std::uint64_t segment = session.SegmentIndexOfRow(row);
    if (segment < segments.size()) {
        Key(w, "begin");
        w.Int64(segments[segment].beginPos);
        Key(w, "end");
        w.Int64(segments[segment].endPos);
    } else {
        Key(w, "begin");
        w.Null();
        Key(w, "end");
        w.Null();
    }
    w.EndObject();
}

template void WriteTagObject(JsonWriter&, const presentation::AnalysisSession&, RowTexts&,
                             std::int32_t);
template void WriteTagObject(JsonStream&, const presentation::AnalysisSession&, RowTexts&,
                             std::int32_t);

void WriteFindingObject(JsonWriter& w, const engine::CheckFinding& finding) {
    w.StartObject();
    Key(w, "level");
    OwnText(w, engine::LevelName(finding.level));
    Key(w, "code");
    OwnText(w, finding.code);
    Key(w, "offset");
    w.Int64(finding.offset);
    Key(w, "tag");
    // The marker for a finding without a list row is turned into null, so that it cannot be taken
    // for a row number.
    if (finding.row == engine::kNoRow) {
        w.Null();
    } else {
        w.Int(finding.row);
    }
    Key(w, "message");
    OwnText(w, finding.message);
    w.EndObject();
}

void WriteStatisticsObject(JsonWriter& w, const presentation::AnalysisSession& session) {
    std::uint64_t videoTags = 0;
    std::uint64_t audioTags = 0;
    // Fills both counts through references. They are added below as numbers, beside the grid's
    // items, which are texts.
    session.parser().GetTagCounts(videoTags, audioTags);
    Items(w, session.statisticsItems(), [&] {
        Key(w, "videoTags");
        w.Uint64(videoTags);
        Key(w, "audioTags");
        w.Uint64(audioTags);
    });
}

bool WriteJsonReport(std::FILE* out, std::string_view file,
                     const presentation::AnalysisSession& session,
                     const std::vector<std::string>& messages) {
    std::vector<char> buffer(kOutputBuffer);
    rapidjson::FileWriteStream stream(out, buffer.data(), buffer.size());
    Writer w(stream);
    const engine::FlvParser& parser = session.parser();

    w.StartObject();
    Key(w, "file");
    ForeignText(w, file);
    Key(w, "messages");
    w.StartArray();
    for (const std::string& message : messages) ForeignText(w, message);
    w.EndArray();
    Key(w, "limited");
    w.Bool(session.limited());
    Key(w, "segments");
    bool written =
        LongArray(w, stream, out, [&](JsonStream& array) { Segments(array, parser.segments()); });
    Key(w, "tags");
    written =
        LongArray(w, stream, out, [&](JsonStream& array) { Tags(array, session); }) && written;
    Key(w, "metadata");
    Items(w, session.metaDataItems(), [] {});
    Key(w, "metadataValues");
    MetadataValues(w, parser.state().metaData);
    Key(w, "statistics");
    WriteStatisticsObject(w, session);

    // Straight from the timestamps, as long as the tags: no series is made for them.
    Key(w, "videoIntervals");
    written =
        LongArray(w, stream, out,
                  [&](JsonStream& array) { Intervals(array, parser.state().videoTimestamps); }) &&
        written;
    Key(w, "audioIntervals");
    written =
        LongArray(w, stream, out,
                  [&](JsonStream& array) { Intervals(array, parser.state().audioTimestamps); }) &&
        written;
    w.EndObject();

    stream.Put('\n');
    stream.Flush();
    return std::fflush(out) == 0 && !std::ferror(out) && written;
}

}  // namespace cli
