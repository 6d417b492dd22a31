#include "engine/avc_slice.h"

#include <algorithm>

#include "engine/bit_reader.h"
#include "engine/byte_reader.h"

namespace engine {
namespace {

constexpr std::uint32_t kNonIdrSlice = 1;
constexpr std::uint32_t kIdrSlice = 5;
// The header byte and two Exp-Golomb numbers of at most 32 bits each, with room for the
// emulation prevention bytes among them.
constexpr std::size_t kSliceHeadBytes = 16;

}  // namespace

std::optional<std::uint32_t> AvcSliceType(const std::uint8_t* nal, std::size_t size) {
    if (size < 2) return std::nullopt;
    const std::uint32_t type = nal[0] & 0x1F;
    if (type != kNonIdrSlice && type != kIdrSlice) return std::nullopt;
    BitReader reader(NalPayload(nal + 1, std::min(size - 1, kSliceHeadBytes)));
    reader.ue();  // first_mb_in_slice
    const std::uint32_t sliceType = reader.ue();
    if (reader.failed || sliceType > 9) return std::nullopt;
    return sliceType;
}

PictureType AvcPictureType(std::uint32_t sliceType) {
    switch (sliceType % 5) {
        case 0:
        case 3:
            return PictureType::P;
        case 1:
            return PictureType::B;
        default:
            return PictureType::I;
    }
}

PictureType AvcFramePictureType(const std::uint8_t* units, std::size_t size, unsigned lengthSize) {
    ByteReader reader(units, size);
    while (!reader.atEnd()) {
        std::uint32_t length = 0;
        const std::uint8_t* nal = nullptr;
        if (!reader.uintBE(lengthSize, length) || !reader.bytes(length, nal)) break;
        if (const auto sliceType = AvcSliceType(nal, length)) return AvcPictureType(*sliceType);
    }
    return PictureType::Unknown;
}

}  // namespace engine
