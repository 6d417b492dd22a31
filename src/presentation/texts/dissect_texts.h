#pragma once
// The texts around a tag's dissection in the running language: the column headers of its
// tree and what a field cut short says. The fields' names stay those of the formats.

#include <string>
#include <string_view>

#include "engine/dissect_field.h"

namespace presentation {

enum DissectColumn : int { kDissectColumnField = 0, kDissectColumnValue, kDissectColumnBytes };
inline constexpr int kDissectColumnCount = 3;

std::string_view DissectColumnHeader(int column);

// "name: value (text)", as a tree view shows a field; a field cut short says so.
std::string DissectFieldLine(const engine::DissectField& field);
// The value alone: a number in decimal, a flag as true or false, a text as it is.
std::string DissectValueText(const engine::FieldValue& value);
// "offset +length" (offsets in decimal), and the bits of a field of bits.
std::string DissectBytesText(const engine::DissectField& field);

}  // namespace presentation
