#pragma once
// What the window says when the hex view refuses to copy a selection that is too long.

#include <cstdint>
#include <string>

namespace presentation {

// "The selection holds 75,000,000 characters, too many to copy: at most 67,108,864 characters
// can be copied at once.", in the Chinese layout "选中的内容有 75,000,000 个字符，太多，无法复制：
// 一次最多可复制 67,108,864 个字符。"
std::string CopyRefusedMessage(std::uint64_t characters, std::uint64_t limit);

// `value` in decimal with a comma between groups of three digits.
std::string GroupedDecimal(std::uint64_t value);

}  // namespace presentation
