#pragma once
// The base library's text splitter.

#include <boost/system/error_code.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace framework::process {

// Appends to `words` the words of the part of `text` between `prefix` and `suffix`, cut at
// every occurrence of the whole `separator`. Empty words are kept (a leading separator gives an
// empty first word, two in a row an empty word between them), but a separator that ends the
// part is not followed by one.
// ok of "logic" on success; invalid_argument, with nothing appended, when the text does not
// begin with the prefix and end with the suffix (without the two overlapping) or the separator
// is empty.
boost::system::error_code split(std::string_view text, std::vector<std::string>& words,
                                std::string_view separator, std::string_view prefix = {},
                                std::string_view suffix = {});

}  // namespace framework::process
