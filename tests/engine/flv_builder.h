#pragma once
// Builds FLV files byte by byte for the engine's tests: file headers, tags, AMF0 bodies and
// AVC decoder configuration records.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace flvtest {

using Bytes = std::vector<std::uint8_t>;

void PutBE(Bytes& out, std::uint64_t value, int width);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Text(const std::string& text);

struct FileHeaderFields {
    std::string signature = "FLV";
    std::uint8_t version = 1;
    std::uint8_t flags = 0x05;
    std::uint32_t dataOffset = 9;
    std::uint32_t previousTagSize0 = 0;
};
// The 9-byte header and PreviousTagSize0.
Bytes FileHeader(const FileHeaderFields& fields = {});

// One tag: 11-byte header, data, PreviousTagSize (11 + data size). `typeByte` goes into the
// header as it is (filter bits included); `dataSize` overrides the field when not negative.
Bytes Tag(std::uint8_t typeByte, const Bytes& data, std::uint32_t timestamp,
          long long dataSize = -1);

Bytes AudioTag(std::uint8_t flags, const Bytes& rest, std::uint32_t timestamp);
// AAC 44 kHz 16-bit stereo (flags 0xAF) with its AACPacketType.
Bytes AacTag(std::uint8_t packetType, const Bytes& frame, std::uint32_t timestamp);
Bytes VideoTag(std::uint8_t flags, const Bytes& rest, std::uint32_t timestamp);
// AVC with AVCPacketType and a zero CompositionTime.
Bytes AvcTag(std::uint8_t frameType, std::uint8_t packetType, const Bytes& payload,
             std::uint32_t timestamp);
Bytes ScriptTag(const Bytes& body, std::uint32_t timestamp = 0);

struct AvcConfig {
    std::uint8_t profile = 77;
    std::uint8_t level = 30;
    std::uint8_t lengthSizeMinusOne = 3;
    std::vector<Bytes> sps;
    std::vector<Bytes> pps;
    bool withExtension = false;  // chroma format, bit depths and the list below
    std::vector<Bytes> spsExt;
};
Bytes AvcConfigRecord(const AvcConfig& config);
// NAL units each behind a big-endian length of `lengthSize` bytes.
Bytes NalUnits(int lengthSize, std::initializer_list<Bytes> units);

// AMF0 values.
namespace amf {
Bytes Number(double value);
Bytes Boolean(bool value);
Bytes String(const std::string& value);
Bytes Null();
using Properties = std::vector<std::pair<std::string, Bytes>>;
Bytes Object(const Properties& properties);
Bytes EcmaArray(const Properties& properties);
Bytes StrictArray(std::initializer_list<Bytes> values);
// "onMetaData" followed by an ECMA array of `properties`.
Bytes OnMetaData(const Properties& properties);
}  // namespace amf

}  // namespace flvtest
