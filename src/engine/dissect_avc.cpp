// H.264 in FLV: the AVCDecoderConfigurationRecord (ISO/IEC 14496-15 5.3.3.1), the NAL units of
// a coded frame behind their length prefixes, and the syntax of the NAL units (ITU-T H.264
// 7.3) as far as parameter sets, slice headers up to frame_num and SEI messages.

#include <algorithm>

#include "engine/avc_slice.h"
#include "engine/avc_sps.h"
#include "engine/dissect_names.h"
#include "engine/dissect_parts.h"

namespace engine::dissect {
namespace {

constexpr std::uint32_t kNonIdrSlice = 1;
constexpr std::uint32_t kIdrSlice = 5;
constexpr std::uint32_t kSei = 6;
constexpr std::uint32_t kSps = 7;
constexpr std::uint32_t kPps = 8;
// No slice header up to frame_num needs more: four Exp-Golomb codes and a few bits.
constexpr std::size_t kSliceHeaderBytes = 64;

// The list's deltas are shown as one field: their values only matter to the decoder.
bool ScalingList(BitFieldReader& b, int size) {
    std::int32_t last = 8;
    std::int32_t next = 8;
    const std::size_t start = b.bitPosition();
    std::vector<DissectField> scratch;
    bool ended = false;
    const FieldSink own = b.sink();
    b.setSink(FieldSink(scratch, ended));
    for (int j = 0; j < size && !b.failed(); ++j) {
        if (next != 0) {
            const std::optional<std::int32_t> delta = b.Se("delta_scale");
            if (!delta) break;
            next = (last + *delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    b.setSink(own);
    if (ended) {
        b.CutAt("scaling_list", start);
        return false;
    }
    b.Note("scaling_list", std::monostate{}, {}, start, b.bitPosition());
    return true;
}

void VuiParameters(BitFieldReader& b) {
    const std::optional<bool> aspect = b.Flag("aspect_ratio_info_present_flag");
    if (!aspect) return;
    if (*aspect) {
        const std::optional<std::uint32_t> idc = b.Bits("aspect_ratio_idc", 8);
        if (idc && *idc == 255) {
            b.Bits("sar_width", 16);
            b.Bits("sar_height", 16);
        }
    }
    const std::optional<bool> overscan = b.Flag("overscan_info_present_flag");
    if (overscan && *overscan) b.Flag("overscan_appropriate_flag");
    const std::optional<bool> signal = b.Flag("video_signal_type_present_flag");
    if (signal && *signal) {
        b.Bits("video_format", 3);
        b.Flag("video_full_range_flag");
        const std::optional<bool> colour = b.Flag("colour_description_present_flag");
        if (colour && *colour) {
            b.Bits("colour_primaries", 8);
            b.Bits("transfer_characteristics", 8);
            b.Bits("matrix_coefficients", 8);
        }
    }
    const std::optional<bool> chromaLoc = b.Flag("chroma_loc_info_present_flag");
    if (chromaLoc && *chromaLoc) {
        b.Ue("chroma_sample_loc_type_top_field");
        b.Ue("chroma_sample_loc_type_bottom_field");
    }
    const std::optional<bool> timing = b.Flag("timing_info_present_flag");
    if (timing && *timing) {
        b.Bits("num_units_in_tick", 32);
        b.Bits("time_scale", 32);
        b.Flag("fixed_frame_rate_flag");
    }
}

// seq_parameter_set_data() (7.3.2.1.1) up to the VUI's timing; the picture size it gives.
void Sps(BitFieldReader& b, DissectContext& context) {
    const std::optional<std::uint32_t> profile = b.Bits("profile_idc", 8, AvcProfileText);
    for (int i = 0; i < 6; ++i) {
        static constexpr const char* kFlags[] = {"constraint_set0_flag", "constraint_set1_flag",
                                                 "constraint_set2_flag", "constraint_set3_flag",
                                                 "constraint_set4_flag", "constraint_set5_flag"};
        b.Flag(kFlags[i]);
    }
    b.Bits("reserved_zero_2bits", 2);
    b.Bits("level_idc", 8);
    b.Ue("seq_parameter_set_id");
    if (!profile) return;
    bool separateColourPlane = false;
    if (HasChromaFields(*profile)) {
        const std::optional<std::uint32_t> chroma = b.Ue("chroma_format_idc", ChromaFormatText);
        if (!chroma) return;
        if (*chroma == 3)
            separateColourPlane = b.Flag("separate_colour_plane_flag").value_or(false);
        b.Ue("bit_depth_luma_minus8");
        b.Ue("bit_depth_chroma_minus8");
        b.Flag("qpprime_y_zero_transform_bypass_flag");
        const std::optional<bool> matrix = b.Flag("seq_scaling_matrix_present_flag");
        if (matrix && *matrix) {
            const int lists = *chroma != 3 ? 8 : 12;
            for (int i = 0; i < lists && !b.ended(); ++i) {
                const std::optional<bool> present = b.Flag("seq_scaling_list_present_flag");
                if (present && *present && !ScalingList(b, i < 6 ? 16 : 64)) return;
            }
        }
    }
    const std::optional<std::uint32_t> log2MaxFrameNum = b.Ue("log2_max_frame_num_minus4");
    const std::optional<std::uint32_t> pocType = b.Ue("pic_order_cnt_type");
    if (!log2MaxFrameNum || !pocType) return;
    if (*log2MaxFrameNum <= 12) {
        context.avcSpsKnown = true;
        context.log2MaxFrameNum = *log2MaxFrameNum + 4;
        context.separateColourPlane = separateColourPlane;
    }
    if (*pocType == 0) {
        b.Ue("log2_max_pic_order_cnt_lsb_minus4");
    } else if (*pocType == 1) {
        b.Flag("delta_pic_order_always_zero_flag");
        b.Se("offset_for_non_ref_pic");
        b.Se("offset_for_top_to_bottom_field");
        const std::optional<std::uint32_t> cycle = b.Ue("num_ref_frames_in_pic_order_cnt_cycle");
        if (!cycle || *cycle > 255) return;
        for (std::uint32_t i = 0; i < *cycle && !b.ended(); ++i) b.Se("offset_for_ref_frame");
    }
    b.Ue("max_num_ref_frames");
    b.Flag("gaps_in_frame_num_value_allowed_flag");
    b.Ue("pic_width_in_mbs_minus1");
    b.Ue("pic_height_in_map_units_minus1");
    const std::optional<bool> frameMbsOnly = b.Flag("frame_mbs_only_flag");
    if (!frameMbsOnly) return;
    if (!*frameMbsOnly) b.Flag("mb_adaptive_frame_field_flag");
    b.Flag("direct_8x8_inference_flag");
    const std::optional<bool> cropping = b.Flag("frame_cropping_flag");
    if (cropping && *cropping) {
        b.Ue("frame_crop_left_offset");
        b.Ue("frame_crop_right_offset");
        b.Ue("frame_crop_top_offset");
        b.Ue("frame_crop_bottom_offset");
    }
    const std::optional<bool> vui = b.Flag("vui_parameters_present_flag");
    if (b.ended()) return;
    if (vui && *vui) {
        const std::size_t begin = b.bitPosition();
        const FieldSink own = b.sink();
        DissectField* group = b.Note("vui_parameters", std::monostate{}, {}, begin, begin);
        if (group == nullptr) return;
        b.setSink(own.Children(*group));
        VuiParameters(b);
        b.setSink(own);
        b.Close(*group, begin);
    }
}

// pic_parameter_set_rbsp() (7.3.2.2) up to the fields every PPS has.
void Pps(BitFieldReader& b) {
    b.Ue("pic_parameter_set_id");
    b.Ue("seq_parameter_set_id");
    b.Flag("entropy_coding_mode_flag");
    b.Flag("bottom_field_pic_order_in_frame_present_flag");
    const std::optional<std::uint32_t> sliceGroups = b.Ue("num_slice_groups_minus1");
    // Slice group maps come between; the dissection stops before them.
    if (!sliceGroups || *sliceGroups != 0) return;
    b.Ue("num_ref_idx_l0_default_active_minus1");
    b.Ue("num_ref_idx_l1_default_active_minus1");
    b.Flag("weighted_pred_flag");
    b.Bits("weighted_bipred_idc", 2);
    b.Se("pic_init_qp_minus26");
    b.Se("pic_init_qs_minus26");
    b.Se("chroma_qp_index_offset");
    b.Flag("deblocking_filter_control_present_flag");
    b.Flag("constrained_intra_pred_flag");
    b.Flag("redundant_pic_cnt_present_flag");
}

// slice_header() (7.3.3) up to frame_num, which needs the SPS's log2_max_frame_num.
void SliceHeader(BitFieldReader& b, const DissectContext& context) {
    ReadSliceType(b, SliceTypeText);
    b.Ue("pic_parameter_set_id");
    if (!context.avcSpsKnown) return;
    if (context.separateColourPlane) b.Bits("colour_plane_id", 2);
    b.Bits("frame_num", static_cast<int>(context.log2MaxFrameNum));
}

// A run of 0xFF bytes and a last byte, summed (7.3.2.3.1).
std::optional<std::uint32_t> SeiNumber(BitFieldReader& b, std::string_view name) {
    std::uint32_t value = 0;
    const std::size_t begin = b.bitPosition();
    std::vector<DissectField> scratch;
    bool ended = false;
    const FieldSink own = b.sink();
    b.setSink(FieldSink(scratch, ended));
    std::optional<std::uint32_t> byte;
    while ((byte = b.Bits(name, 8)) && *byte == 0xFF && value < 0x10000) value += 0xFF;
    b.setSink(own);
    if (!byte) {
        b.CutAt(name, begin);
        return std::nullopt;
    }
    value += *byte;
    b.Note(name, std::int64_t{value}, {}, begin, b.bitPosition());
    return value;
}

// sei_rbsp() (7.3.2.3): messages until the trailing bits.
void SeiMessages(BitFieldReader& b) {
    while (b.bitsLeft() > 8 && !b.ended()) {
        const std::size_t begin = b.bitPosition();
        const FieldSink own = b.sink();
        DissectField* message = b.Note("sei_message", std::monostate{}, {}, begin, begin);
        if (message == nullptr) return;
        b.setSink(own.Children(*message));
        const std::optional<std::uint32_t> type = SeiNumber(b, "payloadType");
        const std::optional<std::uint32_t> size = type ? SeiNumber(b, "payloadSize") : std::nullopt;
        if (size) b.Skip("payload", std::size_t{*size} * 8);
        b.setSink(own);
        // A message cut short still covers the bytes its fields stand on.
        b.Close(*message, begin);
        if (!size || b.ended()) return;
        message->value = std::int64_t{*type};
        message->text = std::string(SeiPayloadTypeText(*type));
    }
}

// The parameter sets of the record: a count, then each behind a 16-bit length.
bool ParameterSets(FieldReader& r, std::uint32_t count, std::string_view lengthName,
                   std::string_view unitName, DissectContext& context) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::optional<std::uint32_t> length = r.Uint(lengthName, 2);
        if (!length) return false;
        std::optional<FieldReader::Group> unit = r.Structure(unitName, *length);
        if (!unit) return false;
        AvcNalUnit(unit->reader, context);
        if (r.ended()) return false;
    }
    return true;
}

}  // namespace

void AvcDecoderConfigurationRecord(FieldReader& r, DissectContext& context) {
    r.Uint("configurationVersion", 1);
    const std::optional<std::uint32_t> profile = r.Uint("AVCProfileIndication", 1, AvcProfileText);
    r.Uint("profile_compatibility", 1);
    r.Uint("AVCLevelIndication", 1);
    BitFieldReader lengthByte = Bits(r, 1);
    lengthByte.Bits("reserved", 6);
    const std::optional<std::uint32_t> lengthSize = lengthByte.Bits("lengthSizeMinusOne", 2);
    BitFieldReader countByte = Bits(r, 1);
    countByte.Bits("reserved", 3);
    const std::optional<std::uint32_t> spsCount = countByte.Bits("numOfSequenceParameterSets", 5);
    if (!profile || !lengthSize || !spsCount) return;
    context.avcLengthSize = *lengthSize + 1;
    if (!ParameterSets(r, *spsCount, "sequenceParameterSetLength", "sequenceParameterSetNALUnit",
                       context)) {
        return;
    }
    const std::optional<std::uint32_t> ppsCount = r.Uint("numOfPictureParameterSets", 1);
    if (!ppsCount || !ParameterSets(r, *ppsCount, "pictureParameterSetLength",
                                    "pictureParameterSetNALUnit", context)) {
        return;
    }
    // The high profiles' extension; encoders often leave it out, so only bytes present are read.
    if (r.atEnd() || !(*profile == 100 || *profile == 110 || *profile == 122 || *profile == 144))
        return;
    BitFieldReader ext = Bits(r, 3);
    ext.Bits("reserved", 6);
    ext.Bits("chroma_format", 2, ChromaFormatText);
    ext.Bits("reserved", 5);
    ext.Bits("bit_depth_luma_minus8", 3);
    ext.Bits("reserved", 5);
    ext.Bits("bit_depth_chroma_minus8", 3);
    const std::optional<std::uint32_t> extCount = r.Uint("numOfSequenceParameterSetExt", 1);
    if (extCount) {
        ParameterSets(r, *extCount, "sequenceParameterSetExtLength",
                      "sequenceParameterSetExtNALUnit", context);
    }
}

void NalUnits(FieldReader& r, unsigned lengthSize, const std::function<void(FieldGroup&)>& unit) {
    while (!r.atEnd() && !r.ended()) {
        const std::span<const std::uint8_t> rest = r.rest();
        if (rest.size() < lengthSize) {
            r.sink().Cut("NALUnitLength", r.fileOffset(), rest.size());
            return;
        }
        std::uint32_t length = 0;
        for (unsigned i = 0; i < lengthSize; ++i) length = (length << 8) | rest[i];
        if (length > rest.size() - lengthSize) {
            r.sink().Cut("NALUnit", r.fileOffset(), rest.size());
            return;
        }
        std::optional<FieldReader::Group> group = r.Structure("NALUnit", lengthSize + length);
        if (!group) return;
        group->reader.Uint("NALUnitLength", lengthSize);
        if (length == 0) continue;
        unit(*group);
    }
}

void AvcNalUnits(FieldReader& r, DissectContext& context) {
    NalUnits(r, std::clamp(context.avcLengthSize, 1u, 4u), [&context](FieldGroup& unit) {
        const std::uint8_t type = unit.reader.rest()[0] & 0x1F;
        unit.field->value = std::int64_t{type};
        unit.field->text = std::string(AvcNalUnitTypeText(type));
        FieldReader::Group nal = unit.reader.RestStructure("nal_unit");
        AvcNalUnit(nal.reader, context);
    });
}

void AvcNalUnit(FieldReader& r, DissectContext& context) {
    const std::span<const std::uint8_t> bytes = r.rest();
    if (bytes.empty()) return;
    const std::uint32_t type = bytes[0] & 0x1F;
    const bool slice = type == kNonIdrSlice || type == kIdrSlice;
    const std::size_t shown = slice ? std::min(bytes.size(), kSliceHeaderBytes) : bytes.size();
    BitFieldReader b(bytes.first(shown), r.fileOffset(), r.sink(), true);
    b.Flag("forbidden_zero_bit");
    b.Bits("nal_ref_idc", 2);
    b.Bits("nal_unit_type", 5, AvcNalUnitTypeText);
    switch (type) {
        case kNonIdrSlice:
        case kIdrSlice:
            SliceHeader(b, context);
            break;
        case kSei:
            SeiMessages(b);
            break;
        case kSps: {
            Sps(b, context);
            const std::optional<SpsPictureSize> size =
                ParseSpsPictureSize(bytes.data(), bytes.size());
            if (size && !b.ended()) {
                r.Note("picture size",
                       std::to_string(size->width) + "x" + std::to_string(size->height), {}, 0,
                       bytes.size());
            }
            break;
        }
        case kPps:
            Pps(b);
            break;
        default:
            break;
    }
    r.Advance(bytes.size());
}

}  // namespace engine::dissect
