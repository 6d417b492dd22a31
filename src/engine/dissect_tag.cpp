#include <algorithm>

#include "engine/dissect.h"
#include "engine/dissect_names.h"
#include "engine/dissect_parts.h"
#include "engine/enhanced_fourcc.h"

namespace engine {
namespace {

constexpr std::size_t kTagHeaderSize = 11;
constexpr std::uint32_t kAudio = 8;
constexpr std::uint32_t kVideo = 9;
constexpr std::uint32_t kScript = 18;

// The tag header (FLV 10.1, E.4.1); the DataSize it gives, or nothing when it is cut.
std::optional<std::uint32_t> TagHeaderFields(FieldReader& r, bool& filtered,
                                             std::uint32_t& tagType) {
    std::optional<FieldReader::Group> header = r.Structure("TagHeader", kTagHeaderSize);
    if (!header) return std::nullopt;
    FieldReader& h = header->reader;
    BitFieldReader bits = dissect::Bits(h, 1);
    bits.Bits("Reserved", 2);
    const std::optional<bool> filter = bits.Flag("Filter");
    const std::optional<std::uint32_t> type = bits.Bits("TagType", 5, TagTypeText);
    const std::optional<std::uint32_t> dataSize = h.Uint("DataSize", 3);
    h.Uint("Timestamp", 3);
    h.Uint("TimestampExtended", 1);
    h.Uint("StreamID", 3);
    if (!filter || !type || !dataSize || h.ended()) return std::nullopt;
    filtered = *filter;
    tagType = *type;
    header->field->text = std::string(TagTypeText(*type));
    return dataSize;
}

void DataFields(FieldReader& r, std::uint32_t tagType, bool filtered, DissectContext& context) {
    if (filtered) {
        // An encrypted tag's body is no FLV syntax until it is decrypted.
        r.Raw("EncryptedBody", r.remaining());
        return;
    }
    switch (tagType) {
        case kAudio:
            dissect::AudioData(r, context);
            break;
        case kVideo:
            dissect::VideoData(r, context);
            break;
        case kScript:
            dissect::ScriptData(r);
            break;
        default:
            if (!r.atEnd()) r.Raw("Data", r.remaining());
            break;
    }
}

std::string_view DataName(std::uint32_t tagType) {
    switch (tagType) {
        case kAudio:
            return "AUDIODATA";
        case kVideo:
            return "VIDEODATA";
        case kScript:
            return "SCRIPTDATA";
        default:
            return "Data";
    }
}

bool FindDeepest(const std::vector<DissectField>& fields, std::int64_t offset,
                 std::vector<std::size_t>& path) {
    // The first field holding the byte: fields of bits sharing a byte are as deep as each other,
    // and a computed value after its fields covers only what they leave.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const DissectField& field = fields[i];
        if (offset < field.offset || offset >= field.offset + field.length) continue;
        path.push_back(i);
        FindDeepest(field.fields, offset, path);
        return true;
    }
    return false;
}

}  // namespace

namespace dissect {

BitFieldReader Bits(FieldReader& r, std::size_t count) {
    const std::span<const std::uint8_t> bytes = r.rest().first(std::min(count, r.remaining()));
    BitFieldReader bits(bytes, r.fileOffset(), r.sink());
    r.Advance(count);
    return bits;
}

}  // namespace dissect

std::vector<DissectField> DissectTag(std::span<const std::uint8_t> segment, std::int64_t offset,
                                     DissectContext& context) {
    std::vector<DissectField> fields;
    bool ended = false;
    FieldReader r(segment, offset, FieldSink(fields, ended));
    bool filtered = false;
    std::uint32_t tagType = 0;
    const std::optional<std::uint32_t> dataSize = TagHeaderFields(r, filtered, tagType);
    if (!dataSize) return fields;
    std::optional<FieldReader::Group> data = r.Structure(DataName(tagType), *dataSize);
    if (!data) return fields;
    data->field->text = std::string(TagTypeText(tagType));
    DataFields(data->reader, tagType, filtered, context);
    r.Uint("PreviousTagSize", 4);
    return fields;
}

bool IsVideoSequenceHeader(std::span<const std::uint8_t> data) {
    if (data.empty()) return false;
    const std::uint8_t first = data[0];
    if (IsEnhancedVideo(first)) {
        std::uint32_t packetType = first & 0x0F;
        ByteReader reader(data.data() + 1, data.size() - 1);
        if (!SkipModExPrefixes(reader, packetType)) return false;
        // A multitrack packet's own packet type follows its track layout.
        if (packetType == 6) {
            std::uint8_t layout = 0;
            if (!reader.u8(layout)) return false;
            packetType = layout & 0x0F;
        }
        return packetType == 0;
    }
    return (first & 0x0F) == 7 && data.size() >= 2 && data[1] == 0;
}

std::vector<std::size_t> DeepestFieldAt(const std::vector<DissectField>& fields,
                                        std::int64_t offset) {
    std::vector<std::size_t> path;
    FindDeepest(fields, offset, path);
    return path;
}

}  // namespace engine
