#include "engine/avc_slice.h"

#include <string_view>

#include "engine/bit_reader.h"
#include "engine/byte_reader.h"

namespace engine {
namespace {

constexpr std::uint32_t kNonIdrSlice = 1;
constexpr std::uint32_t kIdrSlice = 5;
// first_mb_in_slice of the largest level-6.2 picture (139,264 macroblocks) takes 35 bits as
// ue(v), slice_type at most 7: eight bytes of payload hold both.
constexpr std::size_t kSliceHeadBytes = 8;

// ReadSliceType's fields from the plain bit reader, their names unused.
class PlainFields {
public:
    explicit PlainFields(BitReader& reader) : m_reader(reader) {}
    std::optional<std::uint32_t> Ue(std::string_view) {
        const std::uint32_t value = m_reader.ue();
        if (m_reader.failed) return std::nullopt;
        return value;
    }

private:
    BitReader& m_reader;
};

}  // namespace

std::optional<std::uint32_t> AvcSliceType(const std::uint8_t* nal, std::size_t size) {
    if (size < 2) return std::nullopt;
    const std::uint32_t type = nal[0] & 0x1F;
    if (type != kNonIdrSlice && type != kIdrSlice) return std::nullopt;
    std::uint8_t head[kSliceHeadBytes];
    BitReader reader(head, NalPayloadPrefix(nal + 1, size - 1, head, sizeof head));
    PlainFields fields(reader);
    const std::optional<std::uint32_t> sliceType = ReadSliceType(fields);
    if (!sliceType || *sliceType > 9) return std::nullopt;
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
