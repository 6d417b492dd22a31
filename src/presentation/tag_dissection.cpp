#include "presentation/tag_dissection.h"

namespace presentation {
namespace {

constexpr int kVideoTag = 9;
constexpr std::uint32_t kSequenceHeader = 0;
constexpr int kCodecAvc = 7;

}  // namespace

std::optional<std::int32_t> SequenceHeaderRowBefore(const TagRows& rows, std::int32_t row) {
    for (std::int32_t r = std::min(row, rows.rowCount()) - 1; r >= 0; --r) {
        const TagRecord& tag = rows.record(r);
        if (tag.tagType != kVideoTag || tag.packetType != kSequenceHeader) continue;
        // An AVC sequence header, or an Enhanced SequenceStart (bit 7: IsExHeader).
        if ((tag.firstByte & 0x80) != 0 || (tag.firstByte & 0x0F) == kCodecAvc) return r;
    }
    return std::nullopt;
}

std::optional<std::vector<engine::DissectField>> DissectRow(const TagRows& rows, std::int32_t row,
                                                            const RowReader& read) {
    const std::optional<RowBytes> tag = read(row);
    if (!tag) return std::nullopt;
    engine::DissectContext context;
    if (const std::optional<std::int32_t> header = SequenceHeaderRowBefore(rows, row)) {
        if (const std::optional<RowBytes> bytes = read(*header)) {
            engine::DissectTag(bytes->bytes, static_cast<std::int64_t>(bytes->begin), context);
        }
    }
    return engine::DissectTag(tag->bytes, static_cast<std::int64_t>(tag->begin), context);
}

RowReader LoadedRowReader(
    HexBytes bytes, std::function<bool(std::int32_t, std::uint64_t&, std::uint64_t&)> segmentOf) {
    return [bytes = std::move(bytes),
            segmentOf = std::move(segmentOf)](std::int32_t row) -> std::optional<RowBytes> {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        if (!segmentOf(row, begin, end) || end >= bytes.end() || begin < bytes.first())
            return std::nullopt;
        RowBytes out{bytes.bytes(begin, end - begin + 1), begin};
        if (out.bytes.size() != end - begin + 1) return std::nullopt;
        return out;
    };
}

const engine::DissectField* FieldAtPath(const std::vector<engine::DissectField>& fields,
                                        std::span<const std::size_t> path) {
    const std::vector<engine::DissectField>* level = &fields;
    const engine::DissectField* field = nullptr;
    for (const std::size_t index : path) {
        if (index >= level->size()) return nullptr;
        field = &(*level)[index];
        level = &field->fields;
    }
    return field;
}

}  // namespace presentation
