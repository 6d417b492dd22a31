#include "cli/cli_help.h"

#include <algorithm>
#include <cstddef>

#include "cli/cli_options.h"

namespace cli {
namespace {

std::string OptionColumn(const OptionEntry& option) {
    std::string text;
    if (!option.alias.empty()) text.append(option.alias).append(", ");
    text.append(option.name);
    if (!option.value.empty()) text.append(" ").append(option.value);
    return text;
}

constexpr const char* kAbout =
    "\n"
    "Analyses the FLV file FILE as the Tagora window's Start does: the tag list, then the\n"
    "metadata and the statistics; or checks the file, or records an RTMP stream first.\n"
    "\n"
    "Options:\n";

constexpr const char* kDetails =
    "\n"
    "An option's value may also follow an equals sign: --lang=zh, --hex=12. FILE \"-\" reads\n"
    "standard input (not with --hex, --hex-all, --video-out or --audio-out); a file named \"-\"\n"
    "is ./-.\n"
    "\n"
    "Without --no-limit the tag list holds the first 5000 audio and video tags, as with the\n"
    "window's \"Limit 5000 items\"; when the limit stopped it, standard error says so and the\n"
    "JSON has \"limited\": true.\n"
    "\n"
    "Exit status:\n"
    "  0  analysed\n"
    "  1  nothing analysed: bad usage, a file that cannot be opened or has size 0, an invalid\n"
    "     capture URL, output that could not be completed\n"
    "  2  analysed, but the header check failed or the walk stopped on or went past a tag that\n"
    "     could not be read or had an unknown type; for --check: an error was found\n"
    "\n"
    "Examples:\n"
    "  vexlor-cli --json --no-limit movie.flv > movie.json\n"
    "  ffmpeg -i movie.mp4 -c copy -f flv - | vexlor-cli --check -\n";

}  // namespace

std::string HelpText() {
    std::size_t width = 0;
    for (const OptionEntry& option : OptionTable()) {
        width = std::max(width, OptionColumn(option).size());
    }
    std::string text = kUsage;
    text.append(kAbout);
    for (const OptionEntry& option : OptionTable()) {
        const std::string column = OptionColumn(option);
        text.append("  ").append(column).append(width - column.size() + 2, ' ');
        text.append(option.description).append("\n");
    }
    text.append(kDetails);
    return text;
}

std::string VersionText() {
    return "vexlor-cli (Tagora) " TAGORA_VERSION
           "\n"
           "Copyright (C) 2026 The Tagora developers\n"
           "License MIT <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace cli
