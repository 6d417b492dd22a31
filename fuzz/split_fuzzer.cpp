// framework::process::split on any text, separator, prefix and suffix. Input: the four texts
// separated by NUL bytes, in that order; missing ones are empty.
//
// Checks what the splitting rule implies: on success the words joined by the separator give
// back the part between prefix and suffix (with one more separator when the part ended in one),
// no word holds the separator, and earlier words stay untouched; on failure nothing is added.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/process/split.h"
#include "fuzz_support.h"

namespace {

std::string_view NextField(std::string_view& input) {
    const std::size_t end = input.find('\0');
    const std::string_view field = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view text = NextField(input);
    const std::string_view separator = NextField(input);
    const std::string_view prefix = NextField(input);
    const std::string_view suffix = NextField(input);

    std::vector<std::string> words{"earlier"};
    const boost::system::error_code ec =
        framework::process::split(text, words, separator, prefix, suffix);
    FUZZ_CHECK(!words.empty() && words.front() == "earlier");

    const bool framed = text.size() >= prefix.size() + suffix.size() && text.starts_with(prefix) &&
                        text.ends_with(suffix);
    if (ec.value() != 0) {
        FUZZ_CHECK(words.size() == 1);
        FUZZ_CHECK(!framed || separator.empty());
        return 0;
    }
    FUZZ_CHECK(framed && !separator.empty());

    const std::string_view part =
        text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    std::string joined;
    for (std::size_t i = 1; i < words.size(); ++i) {
        FUZZ_CHECK(words[i].find(separator) == std::string::npos);
        if (i > 1) joined.append(separator);
        joined.append(words[i]);
    }
    FUZZ_CHECK(joined == part || joined + std::string(separator) == part);
    FUZZ_CHECK(part.empty() == (words.size() == 1));
    return 0;
}
