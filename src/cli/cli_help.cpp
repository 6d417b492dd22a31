#include "cli/cli_help.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "cli/cli_options.h"

namespace cli {
namespace {

constexpr std::size_t kHelpColumns = 80;

// Gives "-h, --help" for an option with an alias and "--hex ROW" for one with a value.
std::string OptionColumn(const OptionEntry& option) {
    std::string text;
    if (!option.alias.empty()) text.append(option.alias).append(", ");
    text.append(option.name);
    if (!option.value.empty()) text.append(" ").append(option.value);
    return text;
}

constexpr const char* kAbout =
    "\n"
    "Analyses the FLV file FILE as the Tagora window's Start does: the tag list,\n"
    "then the metadata and the statistics; or checks the file, or records a live\n"
    "stream first: RTMP with rtmpdump, HTTP-FLV (http://, https://) with libcurl.\n"
    "\n"
    "Options:\n";

constexpr const char* kDetails =
    "\n"
    "An option's value may also follow an equals sign: --lang=zh, --hex=12.\n"
    "FILE \"-\" reads standard input (not with --hex, --hex-all, --tag, --video-out\n"
    "or --audio-out); a file named \"-\" is ./-.\n"
    "\n"
    "The analysis, --check and --summary take several FILEs, reported in turn: each\n"
    "after a line \"==> FILE <==\", or with --json as one object a line (JSON\n"
    "Lines); the exit status is the worst of the files' (1, then 2, then 0).\n"
    "\n"
    "Without --no-limit the tag list holds the first 5000 audio and video tags, as\n"
    "with the window's \"Limit 5000 items\"; when the limit stopped it, standard\n"
    "error says so and the JSON has \"limited\": true.\n"
    "\n"
    "Exit status:\n"
    "  0  analysed\n"
    "  1  nothing analysed: bad usage, a file that cannot be opened or has size 0,\n"
    "     an invalid capture URL, a failed HTTP capture, output that could not be\n"
    "     completed\n"
    "  2  analysed, but the header check failed or the walk stopped on or went past\n"
    "     a tag that could not be read or had an unknown type; for --check: an error\n"
    "     was found\n"
    "\n"
    "Examples:\n"
    "  vexlor-cli --json --no-limit movie.flv > movie.json\n"
    "  vexlor-cli --tag 3 movie.flv\n"
    "  vexlor-cli --check --json *.flv | jq -c 'select(.errors > 0) | .file'\n"
    "  vexlor-cli --summary --json movie.flv | jq .video.fps\n"
    "  ffmpeg -i movie.mp4 -c copy -f flv - | vexlor-cli --check -\n"
    "  vexlor-cli --timeline --step 250 movie.flv\n"
    "  vexlor-cli --capture https://cdn.example.com/live/room.flv --seconds 30\n";

}  // namespace

std::string HelpText() {
    // Widths are byte counts, which equal columns only while the table's texts are ASCII. The
    // widest entry is --keep-timestamps with 17, so the indent is 21 and descriptions have 59
    // columns.
    std::size_t width = 0;
    for (const OptionEntry& option : OptionTable()) {
        width = std::max(width, OptionColumn(option).size());
    }
    std::string text = kUsage;
    text.append(kAbout);
    // Descriptions wrap at word boundaries within a terminal's 80 columns, continued under
    // their own first word.
    const std::size_t indent = width + 4;
    for (const OptionEntry& option : OptionTable()) {
        const std::string column = OptionColumn(option);
        // Pads up to the indent: --json takes 2 + 6 + 13 = 21 columns.
        text.append("  ").append(column).append(width - column.size() + 2, ' ');
        std::size_t at = indent;
        std::string_view rest = option.description;
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find(' '), rest.size());
            const std::string_view word = rest.substr(0, end);
            // The 1 is the blank before the word: at 74, a word of 5 letters fills the line to 80
            // and one of 6 wraps. A word too long for any line is written whole after the indent.
            if (at > indent && at + 1 + word.size() > kHelpColumns) {
                text.append("\n").append(indent, ' ');
                at = indent;
            } else if (at > indent) {
                text.append(" ");
                ++at;
            }
            text.append(word);
            at += word.size();
            // Drops the word and its blank; the last word has no blank, and removing more than is
            // left would be undefined.
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        text.append("\n");
    }
    text.append(kDetails);
    return text;
}

std::string VersionText() {
    // TAGORA_VERSION has to expand to a string literal, as it is joined with its neighbours at
    // compile time.
    return "vexlor-cli (Tagora) " TAGORA_VERSION
           "\n"
           "Copyright (C) 2026 The Tagora developers\n"
           "License MIT <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace cli
