#pragma once
// The ini reading rules of the settings file: whole-line '#' comments, "[name]" sections, the
// first '=' splits key from value, the last occurrence of a section or key wins.

#include "framework/configure/config_store.h"

#include <istream>
#include <string>
#include <string_view>

namespace framework::configure {

// Removes backspace, line feed, carriage return and blank from both ends; tabs stay.
std::string_view trimSetting(std::string_view text);

// Replaces, section by section, what `layer` holds with the sections read from `in`.
void readIni(std::istream& in, Layer& layer);

}  // namespace framework::configure
