#include "repair/metadata_body.h"

#include <librtmp/amf.h>

#include <algorithm>
#include <string_view>

#include "engine/amf_document.h"
#include "engine/byte_writer.h"

namespace repair {
namespace {

// Written from the walk, or stale without a measure of their own: never copied from the input.
constexpr std::string_view kReplacedKeys[] = {
    "duration",
    "filesize",
    "videodatarate",
    "audiodatarate",
    "framerate",
    "width",
    "height",
    "videocodecid",
    "audiocodecid",
    "hasVideo",
    "hasAudio",
    "hasKeyframes",
    "lasttimestamp",
    "keyframes",
    "lastkeyframetimestamp",
    "lastkeyframelocation",
    "hasMetadata",
    "datasize",
    "videosize",
    "audiosize",
    "canSeekToEnd",
};

constexpr char kOnMetaData[] = "onMetaData";

// The const_cast is there because AVal has no const pointer; the encoder only reads through it.
// The text must outlive the result.
AVal Val(std::string_view text) {
    return AVal{const_cast<char*>(text.data()), static_cast<int>(text.size())};
}

class AmfOut {
public:
    void raw(const void* data, std::size_t size) { m_out.bytes(data, size); }
    void byte(std::uint8_t value) { m_out.u8(value); }
    void u32(std::uint32_t value) { m_out.u32(value); }
    void name(std::string_view text) {
        m_out.u16(text.size());
        raw(text.data(), text.size());
    }
    void number(double value) {
        char out[9];
        AMF_EncodeNumber(out, out + sizeof out, value);
        raw(out, sizeof out);
    }
    void boolean(bool value) {
        char out[2];
        AMF_EncodeBoolean(out, out + sizeof out, value ? 1 : 0);
        raw(out, sizeof out);
    }
    void string(std::string_view text) {
        std::vector<char> out(text.size() + 8);
        const AVal value = Val(text);
        char* end = AMF_EncodeString(out.data(), out.data() + out.size(), &value);
        raw(out.data(), static_cast<std::size_t>(end - out.data()));
    }
    void numberArray(const std::vector<double>& values) {
        byte(AMF_STRICT_ARRAY);
        u32(static_cast<std::uint32_t>(values.size()));
        for (double value : values) number(value);
    }
    void objectEnd() {
        name("");
        byte(AMF_OBJECT_END);
    }
    std::vector<std::uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    engine::ByteWriter m_out{m_bytes};
};

}  // namespace

KeptKeys KeepOtherKeys(const engine::AmfDocument& document) {
    KeptKeys kept;
    if (document.check().verdict != engine::AmfVerdict::Decodes) return kept;
    const engine::AmfValue* metadata = document.firstObject(0, true);
    for (std::size_t i = 0; metadata != nullptr && i < metadata->children.size(); ++i) {
        const engine::AmfValue& property = metadata->children[i];
        const std::string_view name = property.key;
        if (name.empty()) continue;
        if (std::find(std::begin(kReplacedKeys), std::end(kReplacedKeys), name) !=
            std::end(kReplacedKeys)) {
            continue;
        }
        if (!document.writeBack(property, kept.properties)) {
            kept.dropped.emplace_back(name);
            continue;
        }
        ++kept.count;
    }
    return kept;
}

std::vector<std::uint8_t> MetadataBody(const MetadataValues& v, const KeptKeys& kept) {
    AmfOut out;
    out.string(kOnMetaData);
    std::uint32_t count = kept.count;
    // Counted as they are written below.
    const std::optional<double> optionals[] = {
        v.width,
        v.height,
        v.framerate,
        v.videodatarate,
        v.audiodatarate,
        v.videocodecid,
        v.audiocodecid,
        v.lastkeyframetimestamp,
        v.lastkeyframelocation,
    };
    const bool hasKeyframes = !v.times.empty();
    // The six are the values written unconditionally: hasVideo, hasAudio, duration, lasttimestamp,
    // filesize and hasKeyframes. With all nine optionals, key frames and two kept keys the count
    // is 2 + 6 + 9 + 1 = 18. A new key below must be counted here.
    count += 6 +
             static_cast<std::uint32_t>(
                 std::count_if(std::begin(optionals), std::end(optionals),
                               [](const std::optional<double>& o) { return o.has_value(); })) +
             (hasKeyframes ? 1 : 0);
    out.byte(AMF_ECMA_ARRAY);
    out.u32(count);
    auto number = [&](std::string_view key, double value) {
        out.name(key);
        out.number(value);
    };
    auto optional = [&](std::string_view key, const std::optional<double>& value) {
        if (value) number(key, *value);
    };
    auto boolean = [&](std::string_view key, bool value) {
        out.name(key);
        out.boolean(value);
    };
    boolean("hasVideo", v.hasVideo);
    boolean("hasAudio", v.hasAudio);
    number("duration", v.duration);
    number("lasttimestamp", v.lasttimestamp);
    optional("lastkeyframetimestamp", v.lastkeyframetimestamp);
    optional("lastkeyframelocation", v.lastkeyframelocation);
    optional("width", v.width);
    optional("height", v.height);
    optional("videodatarate", v.videodatarate);
    optional("framerate", v.framerate);
    optional("videocodecid", v.videocodecid);
    optional("audiodatarate", v.audiodatarate);
    optional("audiocodecid", v.audiocodecid);
    number("filesize", v.filesize);
    boolean("hasKeyframes", hasKeyframes);
    // These bytes are already name and value pairs, so they go in as they are, before the end
    // marker.
    out.raw(kept.properties.data(), kept.properties.size());
    if (hasKeyframes) {
        out.name("keyframes");
        out.byte(AMF_OBJECT);
        out.name("times");
        out.numberArray(v.times);
        out.name("filepositions");
        out.numberArray(v.filepositions);
        out.objectEnd();
    }
    out.objectEnd();
    // bytes() returns a reference, so without the move the whole body would be copied.
    return std::move(out.bytes());
}

}  // namespace repair
