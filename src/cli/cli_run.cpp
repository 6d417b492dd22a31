#include "cli/cli_run.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/data_folder.h"
#include "app/logging_setup.h"
#include "cli/cli_capture.h"
#include "cli/cli_listener.h"
#include "cli/json_report.h"
#include "cli/text_report.h"
#include "engine/resource_strings.h"
#include "framework/configure/config_store.h"
#include "presentation/analysis_session.h"
#include "presentation/language_choice.h"

namespace cli {
namespace {

constexpr const char* kHexIncomplete = "vexlor-cli: the hex data could not be loaded completely\n";
constexpr const char* kWriteFailed = "vexlor-cli: writing the standard output failed\n";

engine::UiLanguage ChooseLanguage(const std::optional<std::string>& lang) {
    if (lang) return *lang == "zh" ? engine::UiLanguage::Chinese : engine::UiLanguage::English;
    return presentation::ChooseUiLanguage(app::programFolder());
}

int AnalysisStatus(const engine::FlvParser& parser) {
    if (parser.walkEnd() == engine::WalkEnd::NotRun) return kExitNothingAnalysed;
    if (parser.headerFailed() || parser.walkEnd() == engine::WalkEnd::TagFailed) {
        return kExitAnalysisFailed;
    }
    return kExitOk;
}

// A hex load that stopped short gives texts that are not those of the file.
bool HexLoadComplete(const std::optional<presentation::HexLoadResult>& result) {
    return result && (*result == presentation::HexLoadResult::Loaded ||
                      *result == presentation::HexLoadResult::NothingToLoad);
}

// What the hex view shows after a click on `row` once the whole file is loaded.
bool WriteRowHex(std::FILE* out, presentation::AnalysisSession& session,
                 presentation::SessionListener& listener, std::int32_t row) {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    session.RowSegment(row, begin, end);
    std::string text;
    if (std::optional<std::string> shown = session.hexStore().ShowTagHex(begin, end)) {
        text = std::move(*shown);
    } else {
        // Refused, so the view keeps its text, which is still the empty one it opened with.
        listener.OnMessage(presentation::kFileLoadingMessage);
    }
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool WriteShowAll(std::FILE* out, const presentation::AnalysisSession& session) {
    session.hexStore().writeShowAllText(
        [out](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), out); });
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace

int Run(const CliOptions& options) {
    engine::SetUiLanguage(ChooseLanguage(options.lang));
    framework::configure::ConfigStore settings;
    app::configureLogging(settings, app::dataFolder());

    CliListener listener;
    presentation::AnalysisSession session(listener);
    presentation::StartOptions start;
    start.pathText = options.file;
    if (options.command == Command::Capture) {
        const std::optional<std::string> captured =
            CaptureStream(options.captureUrl, options.seconds, listener);
        if (!captured) return kExitNothingAnalysed;
        // Start with the URL still in the path box analyses the captured file.
        session.setCaptureFilePath(*captured);
        start.pathText = options.captureUrl;
    }
    start.outputVideo = options.videoOut;
    start.outputAudio = options.audioOut;
    start.limitItems = !options.noLimit;
    start.hexLoading = presentation::HexLoading::Deferred;
    if (session.Start(start) == presentation::StartOutcome::EmptyFile) return kExitNothingAnalysed;
    const int status = AnalysisStatus(session.parser());
    if (status == kExitNothingAnalysed) return status;

    bool written = true;
    switch (options.command) {
        case Command::Hex:
        case Command::HexAll: {
            const std::optional<presentation::HexLoadResult> load = session.LoadHex();
            if (!HexLoadComplete(load)) {
                std::fputs(kHexIncomplete, stderr);
                return kExitNothingAnalysed;
            }
            written = options.command == Command::Hex
                          ? WriteRowHex(stdout, session, listener, options.hexRow)
                          : WriteShowAll(stdout, session);
            break;
        }
        default:
            written = options.json ? WriteJsonReport(stdout, session, listener.messages())
                                   : WriteTextReport(stdout, session);
            break;
    }
    if (!written) {
        std::fputs(kWriteFailed, stderr);
        return kExitNothingAnalysed;
    }
    return status;
}

}  // namespace cli
