/*
 * Finds one value by reading the file line by line, without building a table of its contents. The
 * scan passes from before the section into it and then past it, which ends the loop, so a later
 * section of the same name is not searched. The helpers work on views into the current line, and
 * the result is copied out before that line goes away.
 */
#include "presentation/profile_reader.h"

#include <fstream>

namespace presentation {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // For "  a b " the first kept index is 2 and the last is 4, so the length is 3 and the inner
    // blank stays.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Folds ASCII letters only and ignores the locale; other bytes must match exactly.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::string_view Unquoted(std::string_view value) {
    // The size test keeps a lone quote from being taken as both ends of a pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

std::optional<std::string> ReadProfileString(const std::filesystem::path& file,
                                             std::string_view section, std::string_view key) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;

    enum class Place { BeforeSection, InSection, PastSection } place = Place::BeforeSection;
    std::string line;
    bool firstLine = true;
    while (place != Place::PastSection && std::getline(in, line)) {
        std::string_view text = line;
        // A byte order mark left in place would hide a '[' that opens the first line.
        if (firstLine && text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
        firstLine = false;
        text = Trimmed(text);
        if (text.empty() || text.front() == ';') continue;

        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            // A header without ']' is skipped like a comment and does not end the current section.
            if (close == std::string_view::npos) continue;
            const bool match = SameName(Trimmed(text.substr(1, close - 1)), section);
            // Any complete header ends the section, even one that repeats its name.
            if (place == Place::InSection) {
                place = Place::PastSection;
            } else if (match) {
                place = Place::InSection;
            }
            continue;
        }
        if (place != Place::InSection) continue;

        const std::size_t eq = text.find('=');
        const std::string_view name = Trimmed(text.substr(0, eq));
        if (!SameName(name, key)) continue;
        // A matching line without '=' gives an empty string, which differs from the nothing
        // returned for a missing key.
        if (eq == std::string_view::npos) return std::string();
        // Trimming comes before unquoting, so blanks inside the quotes survive.
        return std::string(Unquoted(Trimmed(text.substr(eq + 1))));
    }
    return std::nullopt;
}

}  // namespace presentation
