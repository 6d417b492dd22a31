#include "cli/cli_options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace cli {

const char* const kUsage =
    "usage: vexlor-cli [--no-limit] [--video-out] [--audio-out] [--lang en|zh]\n"
    "                  [--json] [--resync] [--follow [--idle SECONDS]] [-q] FILE...\n"
    "       vexlor-cli [--no-limit] [--lang en|zh] [-q] --hex ROW FILE\n"
    "       vexlor-cli [--no-limit] [-q] --hex-all FILE\n"
    "       vexlor-cli [--no-limit] [--lang en|zh] [--json] [-q] --tag ROW FILE\n"
    "       vexlor-cli --capture URL --seconds N [--no-limit] [--video-out]\n"
    "                  [--audio-out] [--lang en|zh] [--json] [--follow] [-q]\n"
    "       vexlor-cli --check [--json] [--resync] [--jump-ms MS]\n"
    "                  [--follow [--idle SECONDS]] [-q] FILE...\n"
    "       vexlor-cli --summary [--json] [--resync] [--jump-ms MS] [-q] FILE...\n"
    "       vexlor-cli --repair OUT [--split] [--keep-timestamps] [--json]\n"
    "                  [--jump-ms MS] [-q] FILE\n"
    "       vexlor-cli --timeline [--json] [--step MS] [--resync]\n"
    "                  [--follow [--idle SECONDS]] [-q] FILE\n"
    "       vexlor-cli --help | --version\n";

const char* const kSeeHelp = "Try 'vexlor-cli --help' for more information.\n";

namespace {

// One bit per option, so that each form can list what it accepts.
enum Option : unsigned {
    kNoLimit = 1u << 0,
    kVideoOut = 1u << 1,
    kAudioOut = 1u << 2,
    kLang = 1u << 3,
    kJson = 1u << 4,
    kHex = 1u << 5,
    kHexAll = 1u << 6,
    kCapture = 1u << 7,
    kSeconds = 1u << 8,
    kHelp = 1u << 9,
    kVersion = 1u << 10,
    kResync = 1u << 11,
    kCheck = 1u << 12,
    kJumpMs = 1u << 13,
    kRepair = 1u << 14,
    kSplit = 1u << 15,
    kKeepTimestamps = 1u << 16,
    kFollow = 1u << 17,
    kIdle = 1u << 18,
    kQuiet = 1u << 19,
    kTimeline = 1u << 20,
    kStep = 1u << 21,
    kTag = 1u << 22,
    kSummary = 1u << 23,
};

// In the order --help lists them. The descriptions are also the man page's, so a change of
// meaning here is one there.
constexpr OptionEntry kOptions[] = {
    {.name = "--json",
     .id = kJson,
     .description =
         "write the report as JSON (the analysis as one object; with --check, the findings)"},
    {.name = "--no-limit",
     .id = kNoLimit,
     .description = "list every audio and video tag; without it the listing stops after the "
                    "first 5000, as the window's \"Limit 5000 items\" does"},
    {.name = "--video-out",
     .id = kVideoOut,
     .description = "write the H.264 video as an Annex B stream beside FILE (.264)"},
    {.name = "--audio-out",
     .id = kAudioOut,
     .description = "write the raw AAC frames beside FILE (.pcm)"},
    {.name = "--lang",
     .value = "en|zh",
     .id = kLang,
     .description = "the language of the texts (JSON: English unless given; text form: as the "
                    "window chooses, configure.ini then the locale)"},
    {.name = "--resync",
     .id = kResync,
     .description = "go on past a tag that cannot be read, at the next plausible tag"},
    {.name = "--hex",
     .value = "ROW",
     .id = kHex,
     .description = "print the bytes of list row ROW as the hex panel shows them"},
    {.name = "--hex-all",
     .id = kHexAll,
     .description = "print the whole analysed range as hex, as Show all does"},
    {.name = "--tag",
     .value = "ROW",
     .id = kTag,
     .description = "print every field of list row ROW's tag with its offset and length, as a "
                    "tree (with --json: as JSON)"},
    {.name = "--capture",
     .value = "URL",
     .id = kCapture,
     .description = "record the RTMP or HTTP-FLV stream URL, then analyse the recording"},
    {.name = "--seconds",
     .value = "N",
     .id = kSeconds,
     .description = "stop the capture after N seconds"},
    {.name = "--check",
     .id = kCheck,
     .description = "report what is wrong with the file, one finding a line"},
    {.name = "--summary",
     .id = kSummary,
     .description = "print the measured facts of the whole file, never limited: duration, size, "
                    "tag counts, each stream's codec, frames, picture size or sample rate and "
                    "channels, rates and timestamps, the check's counts"},
    {.name = "--jump-ms",
     .value = "MS",
     .id = kJumpMs,
     .description = "with --check, --summary and --repair, a timestamp step over MS "
                    "milliseconds is a jump (default 1000)"},
    {.name = "--repair",
     .value = "OUT",
     .id = kRepair,
     .description = "write a repaired copy of FILE to OUT and report every change; FILE is "
                    "never written"},
    {.name = "--split",
     .id = kSplit,
     .description = "with --repair, start a new file (OUT-1.flv, OUT-2.flv, ...) where the "
                    "sequence headers change or a new push begins"},
    {.name = "--keep-timestamps",
     .id = kKeepTimestamps,
     .description = "with --repair, leave a first timestamp far from 0 where it is"},
    {.name = "--follow",
     .id = kFollow,
     .description = "go on walking FILE (or the capture) as it is written, like tail -f, and print "
                    "each row as it comes (with --json: one object a line); ends on Ctrl+C, "
                    "SIGTERM, --idle or the end of the capture"},
    {.name = "--idle",
     .value = "SECONDS",
     .id = kIdle,
     .description = "with --follow, end once FILE has not grown for SECONDS seconds"},
    {.name = "--timeline",
     .id = kTimeline,
     .description = "report what the stream does over time: per step of media time the video and "
                    "audio bitrate, frame rate, key frames, I/P/B frames, A/V drift and largest "
                    "interval, then the GOPs; over the whole file"},
    {.name = "--step",
     .value = "MS",
     .id = kStep,
     .description = "with --timeline, the rows' step of media time in milliseconds, 1 to 3600000 "
                    "(default 1000)"},
    {.name = "--quiet",
     .alias = "-q",
     .id = kQuiet,
     .description = "for scripts: no \"Finish!\", no end of a capture and no capture sizes on "
                    "standard error; errors and their reasons still go there"},
    {.name = "--help", .alias = "-h", .id = kHelp, .description = "print this help and exit"},
    // -v stays unknown: ffprobe's -v sets the log level, and a script that means that should
    // fail rather than print a version.
    {.name = "--version",
     .alias = "-V",
     .id = kVersion,
     .description = "print the version and exit"},
};

// What each form of the usage accepts besides its own option.
constexpr unsigned kAnalyseAccepts =
    kNoLimit | kVideoOut | kAudioOut | kLang | kJson | kResync | kFollow | kIdle | kQuiet;
constexpr unsigned kCheckAccepts = kCheck | kJson | kResync | kJumpMs | kFollow | kIdle | kQuiet;
constexpr unsigned kSummaryAccepts = kSummary | kJson | kResync | kJumpMs | kQuiet;
constexpr unsigned kRepairAccepts = kRepair | kSplit | kKeepTimestamps | kJson | kJumpMs | kQuiet;
constexpr unsigned kHexAccepts = kNoLimit | kLang | kHex | kQuiet;
constexpr unsigned kHexAllAccepts = kNoLimit | kHexAll | kQuiet;
constexpr unsigned kTimelineAccepts =
    kTimeline | kJson | kStep | kResync | kFollow | kIdle | kQuiet;
constexpr unsigned kTagAccepts = kNoLimit | kLang | kTag | kJson | kQuiet;
constexpr unsigned kCaptureAccepts =
    kCapture | kSeconds | kNoLimit | kVideoOut | kAudioOut | kLang | kJson | kFollow | kQuiet;

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string_view OptionName(unsigned option) {
    for (const OptionEntry& o : kOptions) {
        if (o.id == option) return o.name;
    }
    return {};
}

const OptionEntry* FindOption(std::string_view name) {
    for (const OptionEntry& o : kOptions) {
        if (o.name == name || (!o.alias.empty() && o.alias == name)) return &o;
    }
    return nullptr;
}

// The first option of `given` that `accepted` does not hold.
std::string_view FirstStray(unsigned given, unsigned accepted) {
    const unsigned stray = given & ~accepted;
    for (unsigned bit = 1; bit != 0; bit <<= 1) {
        if (stray & bit) return OptionName(bit);
    }
    return {};
}

bool SetValue(CliOptions& o, Option option, std::string_view value, std::string& error) {
    switch (option) {
        case kLang:
            if (value != "en" && value != "zh") {
                error = "--lang takes en or zh";
                return false;
            }
            o.lang = std::string(value);
            return true;
        case kHex:
            if (!ParseNumber(value, o.hexRow) || o.hexRow < 0) {
                error = "--hex takes a row number from 0 to 2147483647";
                return false;
            }
            return true;
        case kTag:
            if (!ParseNumber(value, o.hexRow) || o.hexRow < 0) {
                error = "--tag takes a row number from 0 to 2147483647";
                return false;
            }
            return true;
        case kCapture:
            o.captureUrl = std::string(value);
            return true;
        case kRepair:
            if (value.empty()) {
                error = "--repair takes the path of the file to write";
                return false;
            }
            o.repairOut = std::string(value);
            return true;
        case kJumpMs:
            if (!ParseNumber(value, o.jumpMs)) {
                error = "--jump-ms takes a number of milliseconds from 0 to 4294967295";
                return false;
            }
            return true;
        case kIdle:
            if (!ParseNumber(value, o.idleSeconds) || o.idleSeconds == 0) {
                error = "--idle takes a whole number of seconds from 1 to 4294967295";
                return false;
            }
            return true;
        case kStep:
            if (!ParseNumber(value, o.stepMs) || o.stepMs == 0 || o.stepMs > 3'600'000) {
                error = "--step takes a number of milliseconds from 1 to 3600000";
                return false;
            }
            return true;
        case kSeconds:
            if (!ParseNumber(value, o.seconds) || o.seconds == 0) {
                error = "--seconds takes a whole number of seconds from 1 to 4294967295";
                return false;
            }
            return true;
        default:
            return true;
    }
}

}  // namespace

std::span<const OptionEntry> OptionTable() {
    return kOptions;
}

std::string OpenPath(const CliOptions& options) {
    // Meant for opening only: messages and reports keep showing options.file. The comparison is
    // with the exact operand, so ./- opens a file of that name.
    return options.file == kStandardInput ? "/dev/stdin" : options.file;
}

int WorseStatus(int a, int b) {
    auto rank = [](int status) {
        return status == kExitNothingAnalysed ? 2 : status == kExitAnalysisFailed ? 1 : 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

std::string UsageErrorText(const std::string& error) {
    return "vexlor-cli: " + error + "\n" + (error.starts_with(kUnknownOption) ? kSeeHelp : kUsage);
}

namespace {

// The words of the command line: operands into FILE..., each option's bit into `given` and its
// value into `o`.
bool Tokenise(int argc, const char* const* argv, CliOptions& o, unsigned& given,
              std::string& error) {
    bool onlyOperands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (!onlyOperands && a == "--") {
            onlyOperands = true;
            continue;
        }
        if (onlyOperands || a.size() < 2 || a[0] != '-') {
            // Standard input can be read once.
            if (a == kStandardInput && std::ranges::find(o.files, a) != o.files.end()) {
                error = "FILE - given twice: standard input can be read once";
                return false;
            }
            o.files.emplace_back(a);
            continue;
        }
        // "--name=value" holds its value; a short option never does.
        const std::size_t equals = a.starts_with("--") ? a.find('=') : std::string_view::npos;
        const std::string_view name = a.substr(0, equals);
        const OptionEntry* known = FindOption(name);
        if (known == nullptr) {
            error = std::string(kUnknownOption) + std::string(name);
            return false;
        }
        if (given & known->id) {
            error = std::string(OptionName(known->id)) + " given twice";
            return false;
        }
        given |= known->id;
        if (known->value.empty()) {
            if (equals != std::string_view::npos) {
                error = std::string(name) + " takes no value";
                return false;
            }
            continue;
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = a.substr(equals + 1);
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            error = std::string(a) + " needs a value";
            return false;
        }
        if (!SetValue(o, static_cast<Option>(known->id), value, error)) return false;
    }
    return true;
}

void SetFlags(CliOptions& o, unsigned given) {
    o.noLimit = given & kNoLimit;
    o.videoOut = given & kVideoOut;
    o.audioOut = given & kAudioOut;
    o.json = given & kJson;
    o.resync = given & kResync;
    o.split = given & kSplit;
    o.keepTimestamps = given & kKeepTimestamps;
    o.follow = given & kFollow;
    o.quiet = given & kQuiet;
    if (!o.files.empty()) o.file = o.files.front();
}

// One form of the command: what chooses it, and the options it accepts.
struct Form {
    unsigned option;  // 0: the analysis, which no option chooses
    Command command;
    unsigned accepts;
    std::string_view name;
};

// The first form whose option was given chooses; --check and --repair exclude each other.
std::optional<Form> ChooseForm(unsigned given, std::string& error) {
    static constexpr Form kForms[] = {
        {kTimeline, Command::Timeline, kTimelineAccepts, "--timeline"},
        {kRepair, Command::Repair, kRepairAccepts, "--repair"},
        {kCheck, Command::Check, kCheckAccepts, "--check"},
        {kSummary, Command::Summary, kSummaryAccepts, "--summary"},
        {kCapture, Command::Capture, kCaptureAccepts, "--capture"},
        {kHex, Command::Hex, kHexAccepts, "--hex"},
        {kHexAll, Command::HexAll, kHexAllAccepts, "--hex-all"},
        {kTag, Command::Tag, kTagAccepts, "--tag"},
    };
    if ((given & kCheck) && (given & kRepair)) {
        error = "--check does not go with --repair";
        return std::nullopt;
    }
    for (const Form& form : kForms) {
        if (given & form.option) return form;
    }
    return Form{0, Command::Analyse, kAnalyseAccepts, "the analysis"};
}

// What the chosen form asks of the other options and of FILE.
bool CrossCheck(const CliOptions& o, unsigned given, const Form& form, std::string& error) {
    if (const std::string_view stray = FirstStray(given, form.accepts); !stray.empty()) {
        error = std::string(stray) + " does not go with " + std::string(form.name);
        return false;
    }
    if ((given & kIdle) && !o.follow) {
        error = "--idle needs --follow";
        return false;
    }
    const bool haveFile = !o.files.empty();
    if (o.command == Command::Capture) {
        if (!(given & kSeconds)) {
            error = "--capture needs --seconds N";
            return false;
        }
        if (haveFile) {
            error = "--capture takes no FILE";
            return false;
        }
        return true;
    }
    if (!haveFile) {
        error = "no FILE given";
        return false;
    }
    // Each FILE of the analysis, the check and the summary gets a report of its own; the other
    // forms act on one file, and a follow waits on it.
    const bool several = o.command == Command::Analyse || o.command == Command::Check ||
                         o.command == Command::Summary;
    if (o.files.size() > 1 && (!several || o.follow)) {
        error = std::string(o.follow ? "--follow" : form.name) + " takes one FILE";
        return false;
    }
    const bool standardInput = std::ranges::find(o.files, kStandardInput) != o.files.end();
    // The repair reads its input twice.
    if (o.command == Command::Repair && standardInput) {
        error = "--repair does not go with FILE -: it reads FILE twice";
        return false;
    }
    // Standard input is read as it comes already; it cannot be looked at for growth.
    if (standardInput && o.follow) {
        error = "--follow does not go with FILE -: standard input is read as it comes anyway";
        return false;
    }
    // Side files are named after FILE; standard input gives them no name and no folder.
    if (standardInput && (o.videoOut || o.audioOut)) {
        error = std::string(OptionName(o.videoOut ? kVideoOut : kAudioOut)) +
                " does not go with FILE -: its file goes beside a named FILE";
        return false;
    }
    return true;
}

}  // namespace

std::optional<CliOptions> ParseCommandLine(int argc, const char* const* argv, std::string& error) {
    CliOptions o;
    unsigned given = 0;
    if (!Tokenise(argc, argv, o, given, error)) return std::nullopt;
    SetFlags(o, given);
    if (given & (kHelp | kVersion)) {
        if (argc != 2) {
            error = "--help and --version take no other arguments";
            return std::nullopt;
        }
        o.command = (given & kHelp) ? Command::Help : Command::Version;
        return o;
    }
    const std::optional<Form> form = ChooseForm(given, error);
    if (!form) return std::nullopt;
    o.command = form->command;
    if (!CrossCheck(o, given, *form, error)) return std::nullopt;
    return o;
}

}  // namespace cli
