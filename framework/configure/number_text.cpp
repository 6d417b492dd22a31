/*
 * Converts setting texts to numbers through one stream template and to booleans by exact
 * comparison.
 */
#include "framework/configure/number_text.h"

#include "framework/system/logic_error.h"

#include <locale>
#include <sstream>

namespace framework::configure {
namespace {

template <class T>
boost::system::error_code readWithStream(const std::string& text, T& out) {
    std::istringstream in(text);
    // The program's locale may group digits; settings are always plain decimal.
    in.imbue(std::locale::classic());
    // A failed extraction still writes to its target, for instance 2147483647 for a 32-bit
    // "99999999999", so it goes to a local and `out` changes only after success.
    T value{};
    if (!(in >> value)) return system::logic_error::invalid_argument;
    out = value;
    return system::logic_error::ok;
}

}  // namespace

boost::system::error_code readNumber(const std::string& text, std::int32_t& out) {
    return readWithStream(text, out);
}

boost::system::error_code readNumber(const std::string& text, std::uint32_t& out) {
    return readWithStream(text, out);
}

bool readBoolean(const std::string& text) {
    return text == "1" || text == "true";
}

}  // namespace framework::configure
