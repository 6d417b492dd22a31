#pragma once
// One finding of the stream check: how bad, which check (a code that never changes meaning),
// where in the file, which tag list row, and a one-line English message with the numbers.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

enum class CheckLevel { Error, Warning, Info };

// "error", "warning", "info".
std::string_view LevelName(CheckLevel level);

// A code's letter gives its level (E, W, I), its digits the check; docs/checks.md lists them.
struct CheckCode {
    std::string_view code;
    CheckLevel level;
};

inline constexpr std::int32_t kNoRow = -1;

struct CheckFinding {
    CheckLevel level = CheckLevel::Info;
    std::string_view code;
    std::int64_t offset = 0;
    std::int32_t row = kNoRow;  // kNoRow where no listed tag applies
    std::string message;
};

}  // namespace engine
