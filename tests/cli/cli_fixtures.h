#pragma once
// FLV files for the end-to-end tests, built field by field.

#include <cstdint>

#include "flv_builder.h"

namespace clitest {

// The tags of MetadataFlv, in file order.
inline constexpr int kMetadataFlvRows = 7;

// onMetaData with the grid's ten fields, AVC and AAC sequence headers at 0 ms, AVC frames at 40
// and 80 ms and AAC frames at 23 ms and 2^31 ms (a timestamp the list shows negative).
inline flvtest::Bytes MetadataFlv() {
    using namespace flvtest;
    const Bytes metaData = amf::OnMetaData({
        {"Server", amf::String("srs")},
        {"width", amf::Number(1280)},
        {"height", amf::Number(720)},
        {"videodatarate", amf::Number(781.25)},
        {"framerate", amf::Number(29.97)},
        {"videocodecid", amf::Number(7)},
        {"audiocodecid", amf::Number(10)},
        {"audiodatarate", amf::Number(128)},
        {"profile", amf::String("High")},
        {"level", amf::String("3.1")},
    });
    AvcConfig config;
    config.profile = 100;
    config.level = 31;
    config.sps = {{0x67, 0x64, 0x00, 0x1F, 0xAC}};
    config.pps = {{0x68, 0xEE, 0x3C, 0x80}};
    return Concat({
        FileHeader(),
        ScriptTag(metaData),
        AvcTag(1, 0, AvcConfigRecord(config), 0),
        AacTag(0, {0x12, 0x10}, 0),
        AvcTag(1, 1, NalUnits(4, {{0x65, 0x88, 0x84, 0x00}}), 40),
        AacTag(1, {0x21, 0x10, 0x05}, 23),
        AvcTag(2, 1, NalUnits(4, {{0x41, 0x9A, 0x02}}), 80),
        AacTag(1, {0x21, 0x10, 0x07}, 0x80000000u),
    });
}

// The header, then one tag of `dataSize` bytes of `type`.
inline flvtest::Bytes OneTagFlv(std::uint8_t type, std::size_t dataSize) {
    flvtest::Bytes data(dataSize);
    for (std::size_t i = 0; i < dataSize; ++i) data[i] = static_cast<std::uint8_t>(i);
    return flvtest::Concat({flvtest::FileHeader(), flvtest::Tag(type, data, 0)});
}

}  // namespace clitest
