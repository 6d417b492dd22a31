#pragma once
// The texts around a tag's dissection in the running language: the column headers of its
// tree and what a field cut short says. The fields' names stay those of the formats.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/dissect_field.h"

namespace presentation {

enum DissectColumn : int { kDissectColumnField = 0, kDissectColumnValue, kDissectColumnBytes };
inline constexpr int kDissectColumnCount = 3;

std::string_view DissectColumnHeader(int column);

// The window's context-menu entry that shows the details of the selected row: "Details…",
// "详细信息…"; and the title of what it opens.
std::string_view DetailsMenuText();
std::string DetailsTitle(std::int32_t row);

// The value column of a field: "value (text)", the text alone, or what a cut field says.
std::string DissectValueCell(const engine::DissectField& field);

// "name: value (text)", as a tree view shows a field; a field cut short says so.
std::string DissectFieldLine(const engine::DissectField& field);
// The value alone: a number in decimal, a flag as true or false, a text as it is.
std::string DissectValueText(const engine::FieldValue& value);
// "offset +length" (offsets in decimal), and the bits of a field of bits.
std::string DissectBytesText(const engine::DissectField& field);

}  // namespace presentation
