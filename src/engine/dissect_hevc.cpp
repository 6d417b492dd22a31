// H.265 in FLV (Enhanced RTMP hvc1): the HEVCDecoderConfigurationRecord (ISO/IEC 14496-15
// 8.3.3.1) and the NAL units of a coded frame with their headers (ITU-T H.265 7.3.1.2).

#include <algorithm>

#include "engine/dissect_names.h"
#include "engine/dissect_parts.h"
#include "engine/enhanced_picture_size.h"
#include "engine/hevc_slice.h"

namespace engine::dissect {
namespace {

// The first bytes of a NAL unit: its header and the start of a slice segment header.
constexpr std::size_t kHeaderBytes = 16;

void HevcNalUnit(FieldReader& r, const DissectContext& context) {
    const std::span<const std::uint8_t> bytes = r.rest();
    if (bytes.empty()) return;
    BitFieldReader b(bytes.first(std::min(bytes.size(), kHeaderBytes)), r.fileOffset(), r.sink(),
                     true);
    b.Flag("forbidden_zero_bit");
    const std::optional<std::uint32_t> type = b.Bits("nal_unit_type", 6, HevcNalUnitTypeText);
    b.Bits("nuh_layer_id", 6);
    b.Bits("nuh_temporal_id_plus1", 3);
    // slice_segment_header() (7.3.6.1) up to slice_type where the PPS is known.
    if (type && *type <= 21 && bytes.size() > 2) {
        ReadHevcSliceType(
            b, *type, [&](std::uint32_t id) { return context.hevcPps.ExtraSliceHeaderBits(id); },
            HevcSliceTypeText);
    }
    r.Advance(bytes.size());
}

}  // namespace

void HevcDecoderConfigurationRecord(FieldReader& r, DissectContext& context) {
    const std::span<const std::uint8_t> record = r.rest();
    r.Uint("configurationVersion", 1);
    BitFieldReader general = Bits(r, 12);
    general.Bits("general_profile_space", 2);
    general.Flag("general_tier_flag");
    general.Bits("general_profile_idc", 5);
    general.Bits("general_profile_compatibility_flags", 32);
    general.Wide("general_constraint_indicator_flags", 48);
    general.Bits("general_level_idc", 8);
    BitFieldReader rest = Bits(r, 9);
    rest.Bits("reserved", 4);
    rest.Bits("min_spatial_segmentation_idc", 12);
    rest.Bits("reserved", 6);
    rest.Bits("parallelismType", 2);
    rest.Bits("reserved", 6);
    rest.Bits("chromaFormat", 2, ChromaFormatText);
    rest.Bits("reserved", 5);
    rest.Bits("bitDepthLumaMinus8", 3);
    rest.Bits("reserved", 5);
    rest.Bits("bitDepthChromaMinus8", 3);
    rest.Bits("avgFrameRate", 16);
    rest.Bits("constantFrameRate", 2);
    rest.Bits("numTemporalLayers", 3);
    rest.Flag("temporalIdNested");
    const std::optional<std::uint32_t> lengthSize = rest.Bits("lengthSizeMinusOne", 2);
    const std::optional<std::uint32_t> arrays = r.Uint("numOfArrays", 1);
    if (!lengthSize || !arrays) return;
    context.hevcLengthSize = *lengthSize + 1;
    context.hevcPps = HevcPpsBits();
    for (std::uint32_t a = 0; a < *arrays && !r.ended(); ++a) {
        // Each array's size is known only by walking it; its field covers its header.
        BitFieldReader arrayHeader = Bits(r, 1);
        arrayHeader.Flag("array_completeness");
        arrayHeader.Flag("reserved");
        arrayHeader.Bits("NAL_unit_type", 6, HevcNalUnitTypeText);
        const std::optional<std::uint32_t> count = r.Uint("numNalus", 2);
        if (!count) return;
        for (std::uint32_t n = 0; n < *count && !r.ended(); ++n) {
            const std::optional<std::uint32_t> length = r.Uint("nalUnitLength", 2);
            if (!length) return;
            std::optional<FieldReader::Group> unit = r.Structure("nalUnit", *length);
            if (!unit) return;
            if (*length > 0) {
                const std::uint32_t type = (unit->reader.rest()[0] >> 1) & 0x3F;
                unit->field->value = std::int64_t{type};
                unit->field->text = std::string(HevcNalUnitTypeText(type));
                context.hevcPps.Add(unit->reader.rest().data(), unit->reader.rest().size());
            }
            HevcNalUnit(unit->reader, context);
        }
    }
    if (r.ended()) return;
    const std::optional<SpsPictureSize> size = SequenceStartPictureSize("hvc1", record);
    if (size) {
        r.Note("picture size", std::to_string(size->width) + "x" + std::to_string(size->height), {},
               0, record.size());
    }
}

void HevcNalUnits(FieldReader& r, DissectContext& context) {
    NalUnits(r, std::clamp(context.hevcLengthSize, 1u, 4u), [&context](FieldGroup& unit) {
        const std::uint32_t type = (unit.reader.rest()[0] >> 1) & 0x3F;
        unit.field->value = std::int64_t{type};
        unit.field->text = std::string(HevcNalUnitTypeText(type));
        FieldReader::Group nal = unit.reader.RestStructure("nal_unit");
        HevcNalUnit(nal.reader, context);
    });
}

}  // namespace engine::dissect
