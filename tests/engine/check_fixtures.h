#pragma once
// The stream check's fixtures: a clean file of configurations and frames, and the table of that
// file with one fault each, with the finding the check gives it. The check's tests and the
// repair's both walk the table.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/check/check_finding.h"
#include "flv_builder.h"

namespace checkfixtures {

using flvtest::Bytes;

Bytes AvcConfigTag(std::uint8_t profile = 77, std::uint32_t ts = 0);
Bytes KeyFrame(std::uint32_t ts);
Bytes InterFrame(std::uint32_t ts);
Bytes AacConfigTag(const Bytes& config = {0x12, 0x10});
Bytes AacFrame(std::uint32_t ts);

// A header and tags, with each tag's offset known.
struct Fixture {
    flvtest::FileHeaderFields header;
    std::vector<Bytes> tags;
    Bytes tail;  // bytes after the last tag

    std::int64_t offset(std::size_t tag) const {
        std::int64_t at = 13;
        for (std::size_t i = 0; i < tag; ++i) at += static_cast<std::int64_t>(tags[i].size());
        return at;
    }
    std::int64_t end() const { return offset(tags.size()); }
    Bytes bytes() const;
};

// Configurations, then key frame, AAC frames and inter frames at 25 and about 43 per second:
// nothing to find.
Fixture Clean();

Bytes WithPreviousTagSize(Bytes tag, std::uint32_t value);

struct FaultCase {
    const char* name;
    Fixture fixture;
    engine::CheckCode code;
    std::int64_t offset;
    std::int32_t row;
    std::string message;  // a part of the message
};

void PrintTo(const FaultCase& c, std::ostream* os);

// The clean file with one fault each.
std::vector<FaultCase> FaultCases();

// A test name from a case's name.
std::string CaseName(const FaultCase& c);

}  // namespace checkfixtures
