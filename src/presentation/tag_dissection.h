#pragma once
// A list row's dissection, for the window's details and vexlor-cli --tag alike: the row's tag
// dissected after the last video sequence header before it, whose fields its frames need (the
// NAL length size, the SPS for slice headers).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/dissect.h"
#include "presentation/hex/hex_bytes.h"
#include "presentation/texts/tag_rows.h"

namespace presentation {

// The last row before `row` that holds a video sequence header (AVC, or an Enhanced
// SequenceStart), by the packet types of the list; nothing when there is none.
std::optional<std::int32_t> SequenceHeaderRowBefore(const TagRows& rows, std::int32_t row);

// The bytes of a row's segment and the file offset of the first, or nothing when they cannot
// be read.
struct RowBytes {
    std::vector<std::uint8_t> bytes;
    std::uint64_t begin = 0;
};
using RowReader = std::function<std::optional<RowBytes>(std::int32_t row)>;

// The fields of row `row`'s tag, its bytes and those of the sequence header before it read by
// `read`; nothing when the row's own bytes cannot be read.
std::optional<std::vector<engine::DissectField>> DissectRow(const TagRows& rows, std::int32_t row,
                                                            const RowReader& read);

// A RowReader over loaded bytes, with the segments of `segmentOf` (the session's RowSegment).
RowReader LoadedRowReader(
    HexBytes bytes, std::function<bool(std::int32_t, std::uint64_t&, std::uint64_t&)> segmentOf);

// The field at `path` (indexes from the top of `fields`), or null.
const engine::DissectField* FieldAtPath(const std::vector<engine::DissectField>& fields,
                                        std::span<const std::size_t> path);

}  // namespace presentation
