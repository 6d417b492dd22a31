// The settings store on any ini file and any default lines, with every key it may hold bound
// to a variable of each kind. Input: the ini file's text, then optionally a NUL byte and
// default lines, one per line.
//
// Checks the rules a binding must follow whatever the texts: a text item receives exactly what
// lookup finds, a boolean is true only for "1" and "true", numbers are read as a standard
// stream reads them and leave the variable alone otherwise; values from the file are trimmed;
// addDefault's result follows the position of '=' and '.'.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/configure/config_store.h"
#include "framework/configure/ini_reader.h"
#include "fuzz_support.h"

namespace {

using Key = std::pair<std::string, std::string>;  // section (module), key

struct Bound {
    std::int32_t integer = -7;
    std::uint32_t unsignedInteger = 7;
    bool boolean = true;
    std::string text = "unbound";
};

template <class T>
bool StreamReads(const std::string& text, T& value) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    return static_cast<bool>(in >> value);
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The (section, key) pairs the file may define, as far as the line shapes tell; a few of them
// are not in the store (a section dropped for a later one), which the checks allow.
void FileKeys(std::string_view ini, std::set<Key>& keys) {
    std::string section;
    for (std::string_view raw : Lines(ini)) {
        const std::string_view line = framework::configure::trimSetting(raw);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section.assign(line.substr(1, line.size() - 2));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && !section.empty()) {
            keys.emplace(section, framework::configure::trimSetting(line.substr(0, eq)));
        }
    }
}

bool IsTrimmed(const std::string& value) {
    return value == framework::configure::trimSetting(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view ini = input.substr(0, split);
    const std::string_view defaults =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const std::string path = fuzz::ScratchFolder() + "/settings.ini";
    fuzz::WriteFile(path, reinterpret_cast<const unsigned char*>(ini.data()), ini.size());

    std::set<Key> fileKeys;
    FileKeys(ini, fileKeys);
    std::set<Key> defaultKeys;

    // The bound variables outlive the store, as a component's members outlive its settings.
    std::deque<Bound> bound;
    framework::configure::ConfigStore store(path);
    FUZZ_CHECK(store.path() == path);

    for (std::string_view line : Lines(defaults)) {
        const std::string text(line);
        const std::size_t eq = text.find('=');
        const std::size_t dot = text.find('.');
        const int expected = eq == std::string::npos                  ? 1
                             : (dot == std::string::npos || dot > eq) ? 2
                                                                      : 0;
        FUZZ_CHECK(store.addDefault(text) == expected);
        if (expected == 0)
            defaultKeys.emplace(text.substr(0, dot), text.substr(dot + 1, eq - dot - 1));
    }

    std::set<Key> keys = fileKeys;
    keys.insert(defaultKeys.begin(), defaultKeys.end());
    for (const Key& key : keys) {
        std::string value;
        const bool found = store.lookup(key.first, key.second, value) == 0;
        // Only a file line can have given a key that no default line names; its value is
        // trimmed.
        if (found && defaultKeys.count(key) == 0) {
            FUZZ_CHECK(IsTrimmed(value));
        }

        Bound& b = bound.emplace_back();
        framework::configure::ConfigModule& module = store.module(key.first);
        FUZZ_CHECK(module.name() == key.first);
        // Each bind replaces the item before it; each applies its value at once.
        module.bind(key.second, b.integer);
        module.bind(key.second, b.unsignedInteger);
        module.bind(key.second, b.boolean);
        module.bind(key.second, b.text);

        if (!found) {
            FUZZ_CHECK(b.integer == -7 && b.unsignedInteger == 7 && b.boolean &&
                       b.text == "unbound");
            continue;
        }
        FUZZ_CHECK(b.text == value);
        FUZZ_CHECK(b.boolean == (value == "1" || value == "true"));
        std::int32_t integer = 0;
        FUZZ_CHECK(b.integer == (StreamReads(value, integer) ? integer : -7));
        std::uint32_t unsignedInteger = 0;
        FUZZ_CHECK(b.unsignedInteger ==
                   (StreamReads(value, unsignedInteger) ? unsignedInteger : 7u));
    }
    return 0;
}
