#pragma once
// The onMetaData a repaired file begins with: what the walk measured, then the other keys of
// the input's onMetaData as they were. Every value that depends on the output's layout is a
// number of fixed size, so the body's size is known before the file positions are.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/amf_document.h"

namespace repair {

struct MetadataValues {
    double duration = 0;       // s
    double lasttimestamp = 0;  // s
    double filesize = 0;       // bytes
    bool hasVideo = false;
    bool hasAudio = false;
    std::optional<double> width, height, framerate, videodatarate, audiodatarate, videocodecid,
        audiocodecid, lastkeyframetimestamp, lastkeyframelocation;
    // The key frames of the output: times in s, the file offsets of their tags.
    std::vector<double> times;
    std::vector<double> filepositions;
};

// The input's other keys: AMF0 properties (name and value) to be written after the measured
// ones, and the names of those that could not be kept.
struct KeptKeys {
    std::vector<std::uint8_t> properties;
    std::uint32_t count = 0;
    std::vector<std::string> dropped;
};

// The keys of an onMetaData body (engine::IsOnMetaData: plain or after "@setDataFrame", its
// values an ECMA array or an object) that the repair does not write itself. Keys it writes, and
// the sizes it does not measure (datasize, videosize, audiosize, canSeekToEnd), are left out;
// so are values that cannot be written back as they were (arrays, dates, references).
KeptKeys KeepOtherKeys(const engine::AmfDocument& document);

// "onMetaData" and an ECMA array of `values` followed by `kept`.
std::vector<std::uint8_t> MetadataBody(const MetadataValues& values, const KeptKeys& kept);

}  // namespace repair
