#pragma once
// A dry run of librtmp's AMF0 decoder over a script tag body, before the body is handed to it.
// librtmp recurses once per nested object (a body of nested objects 300 KB long exhausts the
// stack), keeps every value it decodes (about 48 bytes each), reads a few bytes past the end of
// its buffer on truncated strings and arrays, and leaks the partly decoded inner objects of a
// body that fails. The dry run follows the decoder's own rules step for step, so that librtmp
// only ever sees bodies it decodes completely, within a depth and a value count.

#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr int kMaxAmfDepth = 64;
inline constexpr std::size_t kMaxAmfValues = std::size_t{1} << 20;

enum class AmfVerdict {
    Decodes,        // AMF_Decode succeeds on this body
    Fails,          // AMF_Decode returns a negative value
    TooDeep,        // objects nested deeper than kMaxAmfDepth
    TooManyValues,  // more than kMaxAmfValues values
    Amf3,           // an AMF3 switch marker: librtmp's AMF3 decoder does not check its lengths
};

struct AmfCheck {
    AmfVerdict verdict = AmfVerdict::Fails;
    // For Fails: the text librtmp reports at its ERROR level for the value that fails, or
    // nullptr when that failure is silent.
    const char* librtmpError = nullptr;
    // For Amf3: where the top-level value that holds the marker begins. The values before it
    // decode completely, as librtmp decodes them before it reaches the switch.
    std::size_t amf3Offset = 0;
};

// Predicts AMF_Decode(object, body, size, false).
AmfCheck CheckAmfBody(const std::uint8_t* body, std::size_t size);

}  // namespace engine
