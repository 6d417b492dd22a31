/*
 * Assembles FLV test files from nested byte strings, the inner parts first: AMF values or NAL
 * units go into a body, the body into a tag, and tags behind a file header through Concat. Sizes
 * and counts are taken from the parts given, and PutBE writes them big-endian. The functions keep
 * no state and check nothing, so a test can also build broken input, by a false data size or by
 * raw bytes in place of a part.
 */
#include "flv_builder.h"

#include <cstring>

namespace flvtest {

// Writes the lowest `width` bytes, highest first: 0x012345 with width 3 gives 01 23 45. Higher
// bits are dropped without notice, so a value too large for its field is cut.
void PutBE(Bytes& out, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes FileHeader(const FileHeaderFields& fields) {
    Bytes out(fields.signature.begin(), fields.signature.end());
    // Pads a short signature with zeros or cuts a long one to three bytes, so that the later
    // fields keep their offsets.
    out.resize(3, 0);
    out.push_back(fields.version);
    out.push_back(fields.flags);
    PutBE(out, fields.dataOffset, 4);
    PutBE(out, fields.previousTagSize0, 4);
    return out;
}

Bytes Tag(std::uint8_t typeByte, const Bytes& data, std::uint32_t timestamp, long long dataSize) {
    Bytes out;
    out.push_back(typeByte);
    // An overridden size changes this field alone; the data and the PreviousTagSize at the end
    // still follow the real length.
    PutBE(out, dataSize >= 0 ? static_cast<std::uint64_t>(dataSize) : data.size(), 3);
    PutBE(out, timestamp & 0xFFFFFF, 3);
    // FLV stores the time's top byte after the lower three: 0x01020304 is written as 02 03 04 01.
    out.push_back(static_cast<std::uint8_t>(timestamp >> 24));
    // The stream ID, zero in FLV files.
    PutBE(out, 0, 3);
    out.insert(out.end(), data.begin(), data.end());
    PutBE(out, 11 + data.size(), 4);
    return out;
}

Bytes AudioTag(std::uint8_t flags, const Bytes& rest, std::uint32_t timestamp) {
    return Tag(8, Concat({{flags}, rest}), timestamp);
}

Bytes AacTag(std::uint8_t packetType, const Bytes& frame, std::uint32_t timestamp) {
    return AudioTag(0xAF, Concat({{packetType}, frame}), timestamp);
}

Bytes VideoTag(std::uint8_t flags, const Bytes& rest, std::uint32_t timestamp) {
    return Tag(9, Concat({{flags}, rest}), timestamp);
}

Bytes AvcTag(std::uint8_t frameType, std::uint8_t packetType, const Bytes& payload,
             std::uint32_t timestamp) {
    // The frame type goes into the high nibble and codec 7 (AVC) into the low one, so a key frame
    // (1) gives 0x17.
    return VideoTag(static_cast<std::uint8_t>((frameType << 4) | 7),
                    Concat({{packetType, 0, 0, 0}, payload}), timestamp);
}

Bytes ScriptTag(const Bytes& body, std::uint32_t timestamp) {
    return Tag(18, body, timestamp);
}

Bytes AvcConfigRecord(const AvcConfig& config) {
    // The last two bytes have their reserved upper bits set: a lengthSizeMinusOne of 3 gives 0xFF,
    // and one SPS gives 0xE1. The SPS count has five bits, so the list may hold 31 at most.
    Bytes out = {1,
                 config.profile,
                 0x40,
                 config.level,
                 static_cast<std::uint8_t>(0xFC | config.lengthSizeMinusOne),
                 static_cast<std::uint8_t>(0xE0 | config.sps.size())};
    for (const Bytes& set : config.sps) {
        PutBE(out, set.size(), 2);
        out.insert(out.end(), set.begin(), set.end());
    }
    // The PPS count has a full byte with no reserved bits.
    out.push_back(static_cast<std::uint8_t>(config.pps.size()));
    for (const Bytes& set : config.pps) {
        PutBE(out, set.size(), 2);
        out.insert(out.end(), set.begin(), set.end());
    }
    if (config.withExtension) {
        out.push_back(0xFC | 1);  // chroma_format 4:2:0
        out.push_back(0xF8);      // bit_depth_luma_minus8 0
        out.push_back(0xF8);      // bit_depth_chroma_minus8 0
        out.push_back(static_cast<std::uint8_t>(config.spsExt.size()));
        for (const Bytes& set : config.spsExt) {
            PutBE(out, set.size(), 2);
            out.insert(out.end(), set.begin(), set.end());
        }
    }
    return out;
}

// A lengthSize of 4 puts 00 00 00 05 before a five-byte unit. It has to match the record's
// lengthSizeMinusOne plus 1 for the units to be read back.
Bytes NalUnits(int lengthSize, std::initializer_list<Bytes> units) {
    Bytes out;
    for (const Bytes& unit : units) {
        PutBE(out, unit.size(), lengthSize);
        out.insert(out.end(), unit.begin(), unit.end());
    }
    return out;
}

namespace amf {

Bytes Number(double value) {
    std::uint64_t bits = 0;
    // Copies the double's bit pattern; PutBE then orders the bytes by shifting, so the result
    // doesn't depend on the host's byte order. 1.0 becomes 3F F0 and six zeros after the marker.
    std::memcpy(&bits, &value, sizeof bits);
    Bytes out = {0x00};
    PutBE(out, bits, 8);
    return out;
}

Bytes Boolean(bool value) {
    return {0x01, static_cast<std::uint8_t>(value ? 1 : 0)};
}

Bytes String(const std::string& value) {
    Bytes out = {0x02};
    // The length has 16 bits, so a string may have at most 65535 bytes.
    PutBE(out, value.size(), 2);
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

Bytes Null() {
    return {0x05};
}

namespace {
// Property names have a length but no type marker, while the values arrive already encoded with
// theirs. The closing 00 00 09 reads as an empty name followed by the end marker.
void PutProperties(Bytes& out, const Properties& properties) {
    for (const auto& [name, value] : properties) {
        PutBE(out, name.size(), 2);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), value.begin(), value.end());
    }
    PutBE(out, 9, 3);  // object end marker
}
}  // namespace

Bytes Object(const Properties& properties) {
    Bytes out = {0x03};
    PutProperties(out, properties);
    return out;
}

Bytes EcmaArray(const Properties& properties) {
    Bytes out = {0x08};
    // The count is written, yet the array still ends with the end marker, as an object does.
    PutBE(out, properties.size(), 4);
    PutProperties(out, properties);
    return out;
}

// Values without names and without an end marker: the count alone tells a reader where the array
// stops.
Bytes StrictArray(std::initializer_list<Bytes> values) {
    Bytes out = {0x0A};
    PutBE(out, values.size(), 4);
    for (const Bytes& value : values) out.insert(out.end(), value.begin(), value.end());
    return out;
}

Bytes OnMetaData(const Properties& properties) {
    return Concat({String("onMetaData"), EcmaArray(properties)});
}

}  // namespace amf
}  // namespace flvtest
