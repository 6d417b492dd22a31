// AV1 and VP9 in FLV (Enhanced RTMP av01, vp09): the AV1CodecConfigurationRecord (AV1 in
// ISOBMFF 2.3.3) and OBUs with their headers (AV1 5.3), the VPCodecConfigurationRecord (VP
// codec ISOBMFF binding 2.2).

#include "engine/dissect_names.h"
#include "engine/dissect_parts.h"
#include "engine/enhanced_picture_size.h"

namespace engine::dissect {
namespace {

// One OBU: obu_header(), obu_size when it has one, and its payload.
void Obu(FieldReader& r) {
    const std::span<const std::uint8_t> rest = r.rest();
    const std::uint8_t header = rest[0];
    const bool extension = (header & 0x04) != 0;
    const bool hasSize = (header & 0x02) != 0;
    // The OBU's extent is known only once its size is read: the structure is made first
    // over what is left and shortened after.
    std::size_t headerSize = extension ? 2 : 1;
    std::uint64_t size = rest.size() - std::min(rest.size(), headerSize);
    if (hasSize) {
        ByteReader sizeReader(rest.data() + std::min(rest.size(), headerSize),
                              rest.size() - std::min(rest.size(), headerSize));
        if (rest.size() < headerSize || !Leb128(sizeReader, size)) {
            r.sink().Cut("obu_size", r.fileOffset(), rest.size());
            return;
        }
        headerSize += sizeReader.position();
    }
    if (size > rest.size() - headerSize) {
        r.sink().Cut("open_bitstream_unit", r.fileOffset(), rest.size());
        return;
    }
    std::optional<FieldReader::Group> obu =
        r.Structure("open_bitstream_unit", headerSize + static_cast<std::size_t>(size));
    if (!obu) return;
    FieldReader& o = obu->reader;
    BitFieldReader b = Bits(o, 1);
    b.Flag("obu_forbidden_bit");
    const std::optional<std::uint32_t> type = b.Bits("obu_type", 4, ObuTypeText);
    b.Flag("obu_extension_flag");
    b.Flag("obu_has_size_field");
    b.Flag("obu_reserved_1bit");
    if (extension) {
        BitFieldReader e = Bits(o, 1);
        e.Bits("temporal_id", 3);
        e.Bits("spatial_id", 2);
        e.Bits("extension_header_reserved_3bits", 3);
    }
    if (hasSize) o.Leb128("obu_size");
    if (type) {
        obu->field->value = std::int64_t{*type};
        obu->field->text = std::string(ObuTypeText(*type));
    }
    if (!o.atEnd()) o.Raw("obu_payload", o.remaining());
}

}  // namespace

void Av1CodecConfigurationRecord(FieldReader& r) {
    const std::span<const std::uint8_t> record = r.rest();
    BitFieldReader b = Bits(r, 4);
    b.Flag("marker");
    b.Bits("version", 7);
    b.Bits("seq_profile", 3);
    b.Bits("seq_level_idx_0", 5);
    b.Flag("seq_tier_0");
    b.Flag("high_bitdepth");
    b.Flag("twelve_bit");
    b.Flag("monochrome");
    b.Flag("chroma_subsampling_x");
    b.Flag("chroma_subsampling_y");
    b.Bits("chroma_sample_position", 2);
    b.Bits("reserved", 3);
    const std::optional<bool> delay = b.Flag("initial_presentation_delay_present");
    b.Bits(delay && *delay ? "initial_presentation_delay_minus_one" : "reserved", 4);
    if (r.ended()) return;
    Av1Obus(r);
    if (r.ended()) return;
    const std::optional<SpsPictureSize> size = SequenceStartPictureSize("av01", record);
    if (size) {
        r.Note("max frame size", std::to_string(size->width) + "x" + std::to_string(size->height),
               {}, 0, record.size());
    }
}

void Av1Obus(FieldReader& r) {
    while (!r.atEnd() && !r.ended()) Obu(r);
}

// FFmpeg writes the record of the vpcC box with the box's version and flags before it.
void VpCodecConfigurationRecord(FieldReader& r) {
    r.Uint("version", 1);
    r.Uint("flags", 3);
    r.Uint("profile", 1);
    r.Uint("level", 1);
    BitFieldReader b = Bits(r, 1);
    b.Bits("bitDepth", 4);
    b.Bits("chromaSubsampling", 3);
    b.Flag("videoFullRangeFlag");
    r.Uint("colourPrimaries", 1);
    r.Uint("transferCharacteristics", 1);
    r.Uint("matrixCoefficients", 1);
    const std::optional<std::uint32_t> size = r.Uint("codecInitializationDataSize", 2);
    if (size && *size > 0) r.Raw("codecInitializationData", *size);
}

}  // namespace engine::dissect
