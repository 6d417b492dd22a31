#pragma once
// The picture type of an HEVC frame from the slice segment header of its first VCL NAL unit
// (ITU-T H.265 7.3.6.1), as ffprobe's pict_type names it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/timeline.h"

namespace engine {

constexpr bool HevcIsIrap(std::uint32_t nalUnitType) {
    return nalUnitType >= 16 && nalUnitType <= 23;
}

// The start of slice_segment_header() (7.3.6.1), the one statement of its syntax for every
// reader of it: `reader.Flag(name)`, `reader.Ue(name, text...)` read one field and give it, or
// nothing once the bits ran out. slice_type follows at once only in the first segment of a
// picture, after num_extra_slice_header_bits of its PPS (`extraBits(ppsId)`, nothing for a PPS
// not known); otherwise the reading ends at slice_pic_parameter_set_id and gives nothing.
template <class FieldReader, class ExtraBits, class... Text>
std::optional<std::uint32_t> ReadHevcSliceType(FieldReader& reader, std::uint32_t nalUnitType,
                                               const ExtraBits& extraBits, Text... text) {
    const std::optional<bool> first = reader.Flag("first_slice_segment_in_pic_flag");
    if (HevcIsIrap(nalUnitType)) reader.Flag("no_output_of_prior_pics_flag");
    const std::optional<std::uint32_t> pps = reader.Ue("slice_pic_parameter_set_id");
    if (!first || !*first || !pps) return std::nullopt;
    const std::optional<unsigned> bits = extraBits(*pps);
    if (!bits) return std::nullopt;
    for (unsigned i = 0; i < *bits; ++i) reader.Flag("slice_reserved_flag");
    return reader.Ue("slice_type", text...);
}

// num_extra_slice_header_bits of each picture parameter set an HEVC stream has given, by
// pps_pic_parameter_set_id (0 to 63).
class HevcPpsBits {
public:
    // Takes a NAL unit (from its two-byte header); other units than a PPS change nothing.
    void Add(const std::uint8_t* nal, std::size_t size);
    std::optional<unsigned> ExtraSliceHeaderBits(std::uint32_t ppsId) const;

private:
    static constexpr std::uint8_t kUnknown = 0xFF;
    std::array<std::uint8_t, 64> m_bits = Filled();
    static std::array<std::uint8_t, 64> Filled() {
        std::array<std::uint8_t, 64> bits{};
        bits.fill(kUnknown);
        return bits;
    }
};

// The PPSs of an HEVCDecoderConfigurationRecord (ISO/IEC 14496-15 8.3.3.1) into `pps`, and its
// NAL length size (lengthSizeMinusOne + 1); nothing for a record cut before its arrays.
std::optional<unsigned> HevcConfigurationRecord(const std::uint8_t* record, std::size_t size,
                                                HevcPpsBits& pps);

// slice_type (0 B, 1 P, 2 I) of the first slice segment of a picture (`nal` from its two-byte
// header); nothing for a non-VCL unit, a later segment, an unknown PPS or a header cut short.
std::optional<std::uint32_t> HevcSliceType(const std::uint8_t* nal, std::size_t size,
                                           const HevcPpsBits& pps);

// The picture type of a frame of NAL units each behind a big-endian length of `lengthSize`
// bytes: that of its first slice segment.
PictureType HevcFramePictureType(const std::uint8_t* units, std::size_t size, unsigned lengthSize,
                                 const HevcPpsBits& pps);

}  // namespace engine
