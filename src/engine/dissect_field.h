#pragma once
// A tag's dissection as data: a tree of fields, each with the bytes it stands on (file offsets),
// as a protocol analyser's packet tree shows them. The views only draw it.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// What the bytes of a field hold: nothing (a structure, or a field cut short), an integer, a
// floating-point number (AMF numbers), a flag or a text (FourCCs, AMF strings, raw bytes in hex).
using FieldValue = std::variant<std::monostate, std::int64_t, double, bool, std::string>;

struct DissectField {
    std::string name;
    FieldValue value;
    // The meaning of a coded value ("IDR slice", "AAC LC", "44 kHz"); empty when the value is
    // its own meaning.
    std::string text;
    std::int64_t offset = 0;   // file offset of the field's first byte
    std::uint32_t length = 0;  // bytes, from the first to the last one the field touches
    // A field of bits: its first bit within the byte at `offset` (0 is the most significant)
    // and its number of bits; bitLength 0 for a field of whole bytes.
    std::uint32_t bitOffset = 0;
    std::uint32_t bitLength = 0;
    // The bytes ended before this field: the last field of its tree.
    bool cut = false;
    std::vector<DissectField> fields;
};

// The text of a field the tag's bytes are too short for.
inline constexpr const char* kCutShortText = "the tag ends before this field";

}  // namespace engine
