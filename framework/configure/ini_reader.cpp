/*
 * Reads settings line by line, gathering the keys of the open section in a map that enters the
 * layer only at the next header or at the end of the input.
 */
#include "framework/configure/ini_reader.h"

#include <map>

namespace framework::configure {
namespace {

bool isTrimmed(char c) {
    return c == '\b' || c == '\n' || c == '\r' || c == ' ';
}

}  // namespace

std::string_view trimSetting(std::string_view text) {
    while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

void readIni(std::istream& in, Layer& layer) {
    std::string section;
    std::map<std::string, std::string> current;
    // A section read again replaces its earlier occurrence as a whole.
    const auto store = [&] {
        // Keys ahead of the first header, or under "[]", have no section name and are dropped
        // here.
        if (!section.empty()) layer[section] = std::move(current);
        current.clear();
    };

    std::string raw;
    while (std::getline(in, raw)) {
        const std::string_view line = trimSetting(raw);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // A header without its "]" does not close the open section, so the keys below it still
            // join that section.
            if (line.size() < 2 || line.back() != ']') continue;
            store();
            section.assign(line.substr(1, line.size() - 2));
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        current[std::string(trimSetting(line.substr(0, eq)))] =
            std::string(trimSetting(line.substr(eq + 1)));
    }
    store();
}

}  // namespace framework::configure
