#pragma once
// A reader for one value of a Windows profile (ini) file with the rules of the system's
// profile reader, which "configure.ini" was always read with: section and key names compared
// without regard to case, blanks and tabs trimmed around names and values, a value's enclosing
// pair of quotes removed, ';' starting a comment line, the first matching section and key win.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace presentation {

// The value of key in section; nothing when the file cannot be read or holds no such key.
std::optional<std::string> ReadProfileString(const std::filesystem::path& file,
                                             std::string_view section, std::string_view key);

}  // namespace presentation
