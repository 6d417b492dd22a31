/*
 * Cuts the text between a prefix and a suffix into words in one forward scan. The checks all come
 * before the first append, so a refused call leaves the caller's list as it was.
 */
#include "framework/process/split.h"

#include "framework/system/logic_error.h"

namespace framework::process {

boost::system::error_code split(std::string_view text, std::vector<std::string>& words,
                                std::string_view separator, std::string_view prefix,
                                std::string_view suffix) {
    namespace logic = system::logic_error;
    // An empty separator would be found at every position without moving on.
    if (separator.empty() || text.size() < prefix.size() + suffix.size() ||
        !text.starts_with(prefix) || !text.ends_with(suffix)) {
        return logic::make_error_code(logic::invalid_argument);
    }
    const std::string_view part =
        text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    // With separator ",", prefix "[" and suffix "]", the text "[a,,b,]" leaves the part "a,,b,".
    // The words are "a", "" and "b"; position is then 5, the part's size, which ends the loop.
    std::size_t position = 0;
    while (position < part.size()) {
        const std::size_t at = part.find(separator, position);
        if (at == std::string_view::npos) {
            words.emplace_back(part.substr(position));
            break;
        }
        words.emplace_back(part.substr(position, at - position));
        position = at + separator.size();
    }
    return logic::make_error_code(logic::ok);
}

}  // namespace framework::process
