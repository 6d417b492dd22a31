#pragma once
// The command line of vexlor-cli. Its options, JSON keys and exit statuses are a contract that
// other tools rely on: add, never change.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class Command {
    Analyse,
    Hex,
    HexAll,
    Capture,
    Check,
    Repair,
    Help,
    Version,
    Timeline,
    Tag,
    Summary
};

// FILE "-" stands for standard input.
inline constexpr std::string_view kStandardInput = "-";

struct CliOptions {
    Command command = Command::Analyse;
    bool noLimit = false;
    bool videoOut = false;
    bool audioOut = false;
    bool json = false;
    std::optional<std::string> lang;  // "en" or "zh"
    // A row of the tag list (--hex, --tag); rows are numbered as signed 32-bit numbers from 0.
    std::int32_t hexRow = 0;
    // FILE; with several FILEs (the analysis and --check), the first of them.
    std::string file;
    // Every FILE in the order given; each is reported as if it had been the only one.
    std::vector<std::string> files;
    std::string captureUrl;
    std::uint32_t seconds = 0;
    // After a tag that cannot be read, go on at the next plausible tag.
    bool resync = false;
    // --check: a step larger than this within one stream is a jump.
    std::uint32_t jumpMs = 1000;
    // --repair: where the repaired copy goes, and how.
    std::string repairOut;
    bool split = false;
    bool keepTimestamps = false;
    // --follow: go on walking FILE (or the capture) as it grows, until a signal, the end of
    // the capture, or --idle seconds without growth (0: no such end).
    bool follow = false;
    std::uint32_t idleSeconds = 0;
    // --timeline: the rows' step of media time, 1 to 3,600,000 ms.
    std::uint32_t stepMs = 1000;
    // -q: none of the window's message-box texts that tell of success ("Finish!", the end of a
    // capture) and no capture sizes on standard error; errors and their reasons still.
    bool quiet = false;
};

// Exit statuses.
inline constexpr int kExitOk = 0;
// Bad usage, a file that cannot be opened, a file of size 0, an invalid capture URL; also a
// report or hex text that could not be written, a side file asked for that could not be
// completed ("output could not be completed"), and a --hex or --hex-all the file cannot serve
// (not a regular file, a row the list does not hold, a file cut after the analysis).
inline constexpr int kExitNothingAnalysed = 1;
// The analysis ran, but the header check failed or the walk stopped on a tag that could not
// be read or had an unknown type (with --resync: or went on past one). For --check: the check
// found at least one error.
inline constexpr int kExitAnalysisFailed = 2;

// The exit status of a run over several FILEs: the worst of theirs, nothing analysed (1) worse
// than a fault (2), a fault worse than none (0).
int WorseStatus(int a, int b);

// Parses argv against the forms of kUsage. A long option's value follows it as the next
// argument or after "=" ("--lang=zh"). An option that its form does not list, a repeated
// option, a value given to an option without one, a missing FILE, several FILEs where the form
// takes one, FILE "-" given twice, or a side file asked for with FILE "-" is a usage error: returns
// nothing and sets `error` to a one-line reason.
std::optional<CliOptions> ParseCommandLine(int argc, const char* const* argv, std::string& error);

// One option of the command line, as the parser knows it and --help lists it.
struct OptionEntry {
    std::string_view name = {};         // "--lang"
    std::string_view alias = {};        // "-h" for "--help"; mostly empty
    std::string_view value = {};        // what its value stands for ("en|zh"); empty: none
    unsigned id = 0;                    // the parser's own bit of it
    std::string_view description = {};  // the line --help gives it
};

// Every option, in the order --help lists them.
std::span<const OptionEntry> OptionTable();

// The path the analysis opens for options.file: /dev/stdin for "-".
std::string OpenPath(const CliOptions& options);

extern const char* const kUsage;
// What a mistyped option is shown instead of the whole usage.
extern const char* const kSeeHelp;
// The beginning of the error of an option the parser does not know.
inline constexpr std::string_view kUnknownOption = "unknown option ";

// What standard error is told about a usage `error`: the error, then the usage, or for an
// unknown option the way to the help.
std::string UsageErrorText(const std::string& error);

}  // namespace cli
