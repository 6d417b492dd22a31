#include "engine/hevc_slice.h"

#include <string_view>

#include "engine/bit_reader.h"
#include "engine/byte_reader.h"

namespace engine {
namespace {

constexpr std::uint32_t kLastVcl = 31;
constexpr std::uint32_t kPps = 34;
constexpr std::size_t kNalHeaderBytes = 2;
// Two flags, a PPS id of at most 63 (13 bits as ue(v)), seven reserved flags and a slice_type
// of at most 2: eight bytes of payload hold them; the PPS's fields up to
// num_extra_slice_header_bits (two ids of 63 and 63 at most 23 bits, five more) as well.
constexpr std::size_t kHeadBytes = 8;

// ReadHevcSliceType's fields from the plain bit reader, their names unused.
class PlainFields {
public:
    explicit PlainFields(BitReader& reader) : m_reader(reader) {}
    std::optional<bool> Flag(std::string_view) {
        const std::uint32_t value = m_reader.bit();
        if (m_reader.failed) return std::nullopt;
        return value != 0;
    }
    std::optional<std::uint32_t> Ue(std::string_view) {
        const std::uint32_t value = m_reader.ue();
        if (m_reader.failed) return std::nullopt;
        return value;
    }

private:
    BitReader& m_reader;
};

std::uint32_t NalUnitType(const std::uint8_t* nal) {
    return (nal[0] >> 1) & 0x3F;
}

}  // namespace

void HevcPpsBits::Add(const std::uint8_t* nal, std::size_t size) {
    if (size <= kNalHeaderBytes || NalUnitType(nal) != kPps) return;
    std::uint8_t head[kHeadBytes];
    BitReader reader(
        head, NalPayloadPrefix(nal + kNalHeaderBytes, size - kNalHeaderBytes, head, sizeof head));
    const std::uint32_t id = reader.ue();
    reader.ue();     // pps_seq_parameter_set_id
    reader.skip(2);  // dependent_slice_segments_enabled_flag, output_flag_present_flag
    const std::uint32_t extraBits = reader.bits(3);
    if (reader.failed || id >= m_bits.size()) return;
    m_bits[id] = static_cast<std::uint8_t>(extraBits);
}

std::optional<unsigned> HevcPpsBits::ExtraSliceHeaderBits(std::uint32_t ppsId) const {
    if (ppsId >= m_bits.size() || m_bits[ppsId] == kUnknown) return std::nullopt;
    return m_bits[ppsId];
}

std::optional<unsigned> HevcConfigurationRecord(const std::uint8_t* record, std::size_t size,
                                                HevcPpsBits& pps) {
    // lengthSizeMinusOne ends byte 21; numOfArrays is byte 22.
    constexpr std::size_t kArrays = 22;
    if (size <= kArrays) return std::nullopt;
    const unsigned lengthSize = (record[21] & 0x03u) + 1;
    ByteReader reader(record + kArrays, size - kArrays);
    std::uint8_t arrays = 0;
    reader.u8(arrays);
    for (unsigned a = 0; a < arrays; ++a) {
        std::uint8_t type = 0;
        std::uint32_t count = 0;
        if (!reader.u8(type) || !reader.uintBE(2, count)) break;
        for (std::uint32_t n = 0; n < count; ++n) {
            std::uint32_t length = 0;
            const std::uint8_t* nal = nullptr;
            if (!reader.uintBE(2, length) || !reader.bytes(length, nal)) return lengthSize;
            pps.Add(nal, length);
        }
    }
    return lengthSize;
}

std::optional<std::uint32_t> HevcSliceType(const std::uint8_t* nal, std::size_t size,
                                           const HevcPpsBits& pps) {
    if (size <= kNalHeaderBytes) return std::nullopt;
    const std::uint32_t type = NalUnitType(nal);
    if (type > kLastVcl) return std::nullopt;
    std::uint8_t head[kHeadBytes];
    BitReader reader(
        head, NalPayloadPrefix(nal + kNalHeaderBytes, size - kNalHeaderBytes, head, sizeof head));
    PlainFields fields(reader);
    const std::optional<std::uint32_t> sliceType = ReadHevcSliceType(
        fields, type, [&](std::uint32_t id) { return pps.ExtraSliceHeaderBits(id); });
    if (!sliceType || *sliceType > 2) return std::nullopt;
    return sliceType;
}

PictureType HevcFramePictureType(const std::uint8_t* units, std::size_t size, unsigned lengthSize,
                                 const HevcPpsBits& pps) {
    ByteReader reader(units, size);
    while (!reader.atEnd()) {
        std::uint32_t length = 0;
        const std::uint8_t* nal = nullptr;
        if (!reader.uintBE(lengthSize, length) || !reader.bytes(length, nal)) break;
        if (length <= kNalHeaderBytes || NalUnitType(nal) > kLastVcl) continue;
        // The first VCL unit is the picture's first segment; its type or none.
        const std::optional<std::uint32_t> sliceType = HevcSliceType(nal, length, pps);
        if (!sliceType) return PictureType::Unknown;
        return *sliceType == 0 ? PictureType::B : *sliceType == 1 ? PictureType::P : PictureType::I;
    }
    return PictureType::Unknown;
}

}  // namespace engine
