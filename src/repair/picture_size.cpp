/*
 * Finds the first SPS in an AVC configuration record and has the engine read the picture size from
 * it.
 */
#include "repair/picture_size.h"

#include "engine/byte_reader.h"

namespace repair {

std::optional<engine::SpsPictureSize> AvcRecordPictureSize(std::span<const std::uint8_t> record) {
    engine::ByteReader reader(record.data(), record.size());
    std::uint8_t spsCount = 0;
    std::uint32_t size = 0;
    const std::uint8_t* sps = nullptr;
    // The count is the low five bits: 0xE1 means one SPS. A zero count or a record that ends early
    // gives nullopt.
    if (!reader.skip(5) || !reader.u8(spsCount) || (spsCount & 0x1F) == 0 || !reader.u16(size) ||
        !reader.bytes(size, sps)) {
        return std::nullopt;
    }
    return engine::ParseSpsPictureSize(sps, size);
}

std::optional<engine::SpsPictureSize> EnhancedPictureSize(std::string_view fourCc,
                                                          std::span<const std::uint8_t> payload) {
    if (fourCc == "avc1") return AvcRecordPictureSize(payload);
    return std::nullopt;
}

}  // namespace repair
