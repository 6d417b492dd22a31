#include "engine/avc_sps.h"

#include "engine/bit_reader.h"

namespace engine {

namespace {

// The deltas must be decoded, not just counted, because a list may end early. A first delta of -8
// gives (8 - 8 + 256) % 256 = 0, and the other entries then take no bits.
void SkipScalingList(BitReader& reader, int size) {
    std::int32_t last = 8;
    std::int32_t next = 8;
    for (int j = 0; j < size && !reader.failed; ++j) {
        if (next != 0) next = (last + reader.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

}  // namespace

// Profiles whose parameter set carries the chroma and scaling fields. A wrong answer here puts
// every later read at the wrong bit.
bool HasChromaFields(std::uint32_t profile) {
    switch (profile) {
        case 100:
        case 110:
        case 122:
        case 244:
        case 44:
        case 83:
        case 86:
        case 118:
        case 128:
        case 138:
        case 139:
        case 134:
        case 135:
            return true;
        default:
            return false;
    }
}

std::optional<SpsPictureSize> ParseSpsPictureSize(const std::uint8_t* nal, std::size_t size) {
    if (size < 4 || (nal[0] & 0x1F) != 7) return std::nullopt;
    BitReader r(NalPayload(nal + 1, size - 1));
    const std::uint32_t profile = r.bits(8);
    r.bits(16);  // constraint flags, level_idc
    r.ue();      // seq_parameter_set_id
    // 4:2:0 is what the standard infers when the field is absent.
    std::uint32_t chromaFormat = 1;
    bool separateColourPlanes = false;
    if (HasChromaFields(profile)) {
        chromaFormat = r.ue();
        if (chromaFormat == 3) separateColourPlanes = r.bit() != 0;
        r.ue();              // bit_depth_luma_minus8
        r.ue();              // bit_depth_chroma_minus8
        r.bit();             // qpprime_y_zero_transform_bypass_flag
        if (r.bit() != 0) {  // seq_scaling_matrix_present_flag
            const int lists = chromaFormat != 3 ? 8 : 12;
            for (int i = 0; i < lists && !r.failed; ++i) {
                // The first six lists are 4x4, the rest 8x8.
                if (r.bit() != 0) SkipScalingList(r, i < 6 ? 16 : 64);
            }
        }
    }
    r.ue();  // log2_max_frame_num_minus4
    const std::uint32_t pocType = r.ue();
    if (pocType == 0) {
        r.ue();  // log2_max_pic_order_cnt_lsb_minus4
    } else if (pocType == 1) {
        r.bit();
        r.se();
        r.se();
        const std::uint32_t cycle = r.ue();
        if (cycle > 255) return std::nullopt;
        for (std::uint32_t i = 0; i < cycle && !r.failed; ++i) r.se();
    }
    r.ue();   // max_num_ref_frames
    r.bit();  // gaps_in_frame_num_value_allowed_flag
    const std::uint32_t widthInMbs = r.ue() + 1;
    const std::uint32_t heightInMapUnits = r.ue() + 1;
    const std::uint32_t frameMbsOnly = r.bit();
    if (frameMbsOnly == 0) r.bit();  // mb_adaptive_frame_field_flag
    r.bit();                         // direct_8x8_inference_flag
    std::uint32_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
    if (r.bit() != 0) {
        cropLeft = r.ue();
        cropRight = r.ue();
        cropTop = r.ue();
        cropBottom = r.ue();
    }
    // Tests all the reads above at once. The limit of 2048 keeps the 32-bit products below small.
    // A count that wrapped to 0 gives a size of 0, which the cropping test rejects.
    if (r.failed || widthInMbs > 2048 || heightInMapUnits > 2048) return std::nullopt;

    // Crop units follow the chroma subsampling (Table 6-1), doubled in height for field coding.
    const std::uint32_t chroma = separateColourPlanes ? 0 : chromaFormat;
    const std::uint32_t cropUnitX = (chroma == 1 || chroma == 2) ? 2 : 1;
    // For 1080 lines in 4:2:0 frames, 68 units give 1088 lines, and a bottom crop of 4 in units of
    // 2 removes 8.
    const std::uint32_t cropUnitY = (chroma == 1 ? 2 : 1) * (2 - frameMbsOnly);
    const std::uint32_t width = widthInMbs * 16;
    const std::uint32_t height = heightInMapUnits * 16 * (2 - frameMbsOnly);
    // Crop values can fill 32 bits, so the sum and product are taken in 64 to keep a huge crop
    // from wrapping into a small one.
    const std::uint64_t cropX = std::uint64_t{cropUnitX} * (std::uint64_t{cropLeft} + cropRight);
    const std::uint64_t cropY = std::uint64_t{cropUnitY} * (std::uint64_t{cropTop} + cropBottom);
    if (cropX >= width || cropY >= height) return std::nullopt;
    return SpsPictureSize{width - static_cast<std::uint32_t>(cropX),
                          height - static_cast<std::uint32_t>(cropY)};
}

}  // namespace engine
