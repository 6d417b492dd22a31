#pragma once
// UTF-8 texts on their way out: the columns they take on a terminal, and a form that JSON
// can carry. Paths and metadata texts come from outside and need not be UTF-8 at all.

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

// East Asian wide and full-width characters count two columns, every other character one.
// Bytes that do not form UTF-8 count one column each.
std::size_t DisplayWidth(std::string_view text);

bool IsValidUtf8(std::string_view text);
// `text` with every byte that does not belong to a UTF-8 sequence replaced by U+FFFD.
std::string ToValidUtf8(std::string_view text);

}  // namespace cli
