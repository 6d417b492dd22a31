#include "cli/cli_options.h"

#include <charconv>
#include <string_view>

namespace cli {

const char* const kUsage =
    "usage: vexlor-cli [--no-limit] [--video-out] [--audio-out] [--lang en|zh] [--json] "
    "[--resync]\n"
    "                  FILE\n"
    "       vexlor-cli [--no-limit] [--lang en|zh] --hex ROW FILE\n"
    "       vexlor-cli [--no-limit] --hex-all FILE\n"
    "       vexlor-cli --capture URL --seconds N [--no-limit] [--video-out] [--audio-out]\n"
    "                  [--lang en|zh] [--json]\n"
    "       vexlor-cli --check [--json] [--resync] [--jump-ms MS] FILE\n"
    "       vexlor-cli --help | --version\n";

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
};

struct OptionName {
    std::string_view name;
    Option option;
    bool takesValue;
};

constexpr OptionName kOptions[] = {
    {"--no-limit", kNoLimit, false},
    {"--video-out", kVideoOut, false},
    {"--audio-out", kAudioOut, false},
    {"--lang", kLang, true},
    {"--json", kJson, false},
    {"--hex", kHex, true},
    {"--hex-all", kHexAll, false},
    {"--capture", kCapture, true},
    {"--seconds", kSeconds, true},
    {"--help", kHelp, false},
    {"-h", kHelp, false},
    {"--version", kVersion, false},
    {"--resync", kResync, false},
    {"--check", kCheck, false},
    {"--jump-ms", kJumpMs, true},
};

// What each form of the usage accepts besides its own option.
constexpr unsigned kAnalyseAccepts = kNoLimit | kVideoOut | kAudioOut | kLang | kJson | kResync;
constexpr unsigned kCheckAccepts = kCheck | kJson | kResync | kJumpMs;
constexpr unsigned kHexAccepts = kNoLimit | kLang | kHex;
constexpr unsigned kHexAllAccepts = kNoLimit | kHexAll;
constexpr unsigned kCaptureAccepts =
    kCapture | kSeconds | kNoLimit | kVideoOut | kAudioOut | kLang | kJson;

template <class T>
bool parseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string_view nameOf(unsigned option) {
    for (const OptionName& o : kOptions) {
        if (o.option == option) return o.name;
    }
    return {};
}

// The first option of `given` that `accepted` does not hold.
std::string_view firstStray(unsigned given, unsigned accepted) {
    const unsigned stray = given & ~accepted;
    for (unsigned bit = 1; bit != 0; bit <<= 1) {
        if (stray & bit) return nameOf(bit);
    }
    return {};
}

bool setValue(CliOptions& o, Option option, std::string_view value, std::string& error) {
    switch (option) {
        case kLang:
            if (value != "en" && value != "zh") {
                error = "--lang takes en or zh";
                return false;
            }
            o.lang = std::string(value);
            return true;
        case kHex:
            if (!parseNumber(value, o.hexRow) || o.hexRow < 0) {
                error = "--hex takes a row number from 0 to 2147483647";
                return false;
            }
            return true;
        case kCapture:
            o.captureUrl = std::string(value);
            return true;
        case kJumpMs:
            if (!parseNumber(value, o.jumpMs)) {
                error = "--jump-ms takes a number of milliseconds from 0 to 4294967295";
                return false;
            }
            return true;
        case kSeconds:
            if (!parseNumber(value, o.seconds) || o.seconds == 0) {
                error = "--seconds takes a whole number of seconds from 1 to 4294967295";
                return false;
            }
            return true;
        default:
            return true;
    }
}

}  // namespace

std::optional<CliOptions> parseCommandLine(int argc, const char* const* argv, std::string& error) {
    CliOptions o;
    unsigned given = 0;
    bool haveFile = false;
    bool onlyOperands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (!onlyOperands && a == "--") {
            onlyOperands = true;
            continue;
        }
        if (onlyOperands || a.size() < 2 || a[0] != '-') {
            if (haveFile) {
                error = "exactly one FILE expected";
                return std::nullopt;
            }
            o.file = std::string(a);
            haveFile = true;
            continue;
        }
        const OptionName* known = nullptr;
        for (const OptionName& candidate : kOptions) {
            if (candidate.name == a) known = &candidate;
        }
        if (known == nullptr) {
            error = "unknown option " + std::string(a);
            return std::nullopt;
        }
        if (given & known->option) {
            error = std::string(nameOf(known->option)) + " given twice";
            return std::nullopt;
        }
        given |= known->option;
        if (known->takesValue) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return std::nullopt;
            }
            if (!setValue(o, known->option, argv[++i], error)) return std::nullopt;
        }
    }

    o.noLimit = given & kNoLimit;
    o.videoOut = given & kVideoOut;
    o.audioOut = given & kAudioOut;
    o.json = given & kJson;
    o.resync = given & kResync;

    if (given & (kHelp | kVersion)) {
        if (argc != 2) {
            error = "--help and --version take no other arguments";
            return std::nullopt;
        }
        o.command = (given & kHelp) ? Command::Help : Command::Version;
        return o;
    }

    unsigned accepted = kAnalyseAccepts;
    std::string_view form = "the analysis";
    if (given & kCheck) {
        o.command = Command::Check;
        accepted = kCheckAccepts;
        form = "--check";
    } else if (given & kCapture) {
        o.command = Command::Capture;
        accepted = kCaptureAccepts;
        form = "--capture";
    } else if (given & kHex) {
        o.command = Command::Hex;
        accepted = kHexAccepts;
        form = "--hex";
    } else if (given & kHexAll) {
        o.command = Command::HexAll;
        accepted = kHexAllAccepts;
        form = "--hex-all";
    }
    if (const std::string_view stray = firstStray(given, accepted); !stray.empty()) {
        error = std::string(stray) + " does not go with " + std::string(form);
        return std::nullopt;
    }

    if (o.command == Command::Capture) {
        if (!(given & kSeconds)) {
            error = "--capture needs --seconds N";
            return std::nullopt;
        }
        if (haveFile) {
            error = "--capture takes no FILE";
            return std::nullopt;
        }
        return o;
    }
    if (!haveFile) {
        error = "no FILE given";
        return std::nullopt;
    }
    return o;
}

}  // namespace cli
