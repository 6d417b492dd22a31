#pragma once

#include <cstdint>

namespace engine {

// One segment of the analysed file, end inclusive. Segment 0 is the file header with
// PreviousTagSize0; segment k is the k-th parsed tag with its trailing PreviousTagSize.
struct FlvSegPos {
    std::int64_t beginPos = 0;
    std::int64_t endPos = 0;

    bool operator==(const FlvSegPos&) const = default;
};

}  // namespace engine
