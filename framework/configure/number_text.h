#pragma once
// Numbers read from setting texts the way a standard input stream reads them: leading blanks
// skipped, an optional sign, decimal digits up to the first character that does not fit.

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <string>

namespace framework::configure {

// ok and the number in `out`; invalid_argument of the "logic" category, `out` untouched, when
// the text holds no number at its start or the number does not fit.
boost::system::error_code readNumber(const std::string& text, std::int32_t& out);
boost::system::error_code readNumber(const std::string& text, std::uint32_t& out);

// A setting is true only when its text is exactly "1" or "true".
bool readBoolean(const std::string& text);

}  // namespace framework::configure
