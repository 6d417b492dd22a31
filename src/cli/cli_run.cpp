#include "cli/cli_run.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/data_folder.h"
#include "app/logging_setup.h"
#include "capture/capture_url.h"
#include "cli/check_report.h"
#include "cli/cli_capture.h"
#include "cli/cli_follow.h"
#include "cli/cli_help.h"
#include "cli/cli_listener.h"
#include "cli/failure_reasons.h"
#include "cli/hex_output.h"
#include "cli/json_report.h"
#include "cli/repair_report.h"
#include "cli/summary_report.h"
#include "cli/tag_output.h"
#include "cli/text_report.h"
#include "cli/timeline_report.h"
#include "engine/resource_strings.h"
#include "framework/configure/config_store.h"
#include "presentation/analysis_session.h"
#include "presentation/language_choice.h"

namespace cli {
namespace {

// JSON is read by programs: its texts stay English, whatever the locale, unless --lang asks.
engine::UiLanguage ChooseLanguage(const CliOptions& options) {
    if (options.lang) {
        return *options.lang == "zh" ? engine::UiLanguage::Chinese : engine::UiLanguage::English;
    }
    if (options.json) return engine::UiLanguage::English;
    return presentation::ChooseUiLanguage(app::programFolder());
}

// --help and --version, before any of the start-up: they leave no data folder behind.
int WriteInfo(Command command, bool outputClosed) {
    const std::string text = command == Command::Help ? HelpText() : VersionText();
    if (outputClosed || std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fputs(kWriteFailed, stderr);
        return kExitNothingAnalysed;
    }
    return kExitOk;
}

}  // namespace

int AnalysisStatus(const engine::FlvParser& parser) {
    if (parser.walkEnd() == engine::WalkEnd::NotRun) return kExitNothingAnalysed;
    // A walk that went on past a tag it could not read still met that tag.
    if (parser.headerFailed() || parser.walkEnd() == engine::WalkEnd::TagFailed ||
        parser.resyncs() > 0) {
        return kExitAnalysisFailed;
    }
    return kExitOk;
}

int Run(const CliOptions& options, bool outputClosed) {
    if (options.command == Command::Help || options.command == Command::Version) {
        return WriteInfo(options.command, outputClosed);
    }
    engine::SetUiLanguage(ChooseLanguage(options));
    framework::configure::ConfigStore settings;
    app::configureLogging(settings, app::dataFolder(), app::LogStart::Append);
    if (options.files.size() > 1) return RunEachFile(options, outputClosed);
    return RunFile(options, outputClosed);
}

namespace {

// What comes before each file's report in the text form, as head and tail name their files.
bool WriteFileHeading(const std::string& file, bool first) {
    return std::fprintf(stdout, "%s==> %s <==\n", first ? "" : "\n", file.c_str()) >= 0;
}

}  // namespace

int RunEachFile(const CliOptions& options, bool outputClosed) {
    int status = kExitOk;
    for (std::size_t i = 0; i < options.files.size(); ++i) {
        CliOptions one = options;
        one.file = options.files[i];
        one.files = {options.files[i]};
        // JSON Lines need no heading: each object names its file.
        if (!options.json && !outputClosed && !WriteFileHeading(one.file, i == 0)) {
            std::fputs(kWriteFailed, stderr);
            return kExitNothingAnalysed;
        }
        status = WorseStatus(status, RunFile(one, outputClosed));
    }
    return status;
}

int RunFile(const CliOptions& options, bool outputClosed) {
    if (options.command == Command::Timeline) return RunTimeline(options, outputClosed);
    if (options.follow) return RunFollow(options, outputClosed);
    if (options.command == Command::Check) return RunCheck(options, outputClosed);
    if (options.command == Command::Summary) return RunSummary(options, outputClosed);
    if (options.command == Command::Repair) return RunRepair(options, outputClosed);

    const bool hex = options.command == Command::Hex || options.command == Command::HexAll ||
                     options.command == Command::Tag;
    // Refused before the analysis: opening a FIFO would wait for a writer, and its bytes (like
    // those of standard input) cannot be read a second time.
    if (hex && (options.file == kStandardInput || !HexCanReadAgain(options.file))) {
        std::fputs(NotRegularFileMessage(options.file).c_str(), stderr);
        return kExitNothingAnalysed;
    }

    CliListener listener(stderr, options.quiet);
    presentation::AnalysisSession session(listener);
    presentation::StartOptions start;
    start.pathText = OpenPath(options);
    // The file as the user named it: "-" rather than the path that reads it.
    std::string shownFile = options.file;
    if (options.command == Command::Capture) {
        const std::optional<std::string> captured =
            CaptureStream(options.captureUrl, options.seconds, listener, options.quiet);
        if (!captured) return kExitNothingAnalysed;
        // Start with the URL still in the path box analyses the captured file.
        session.setCaptureFilePath(*captured);
        start.pathText = options.captureUrl;
        shownFile = *captured;
    }
    start.outputVideo = options.videoOut;
    start.outputAudio = options.audioOut;
    start.limitItems = !options.noLimit;
    start.hexLoading = presentation::HexLoading::Deferred;
    start.resync = options.resync;

    std::optional<TextReport> text;
    if (!hex && !options.json) {
        text.emplace(stdout, session.rows(), start.limitItems);
        listener.setRowSink([&text](std::int32_t row) { text->Row(row); });
    }
    if (session.Start(start) == presentation::StartOutcome::EmptyFile) {
        WriteFailureReason(shownFile, kEmptyFileReason);
        return kExitNothingAnalysed;
    }
    // A FILE of "rtmp..." or "http://..." stands for the capture, which only --capture makes.
    if (session.filePath().empty() && !shownFile.empty()) {
        WriteFailureReason(shownFile,
                           capture::IsHttpUrl(shownFile) ? kNoHttpCaptureReason : kNoCaptureReason);
    } else {
        for (const std::string& reason : FailureReasons(session.parser())) {
            WriteFailureReason(shownFile, reason);
        }
    }
    const int status = AnalysisStatus(session.parser());
    if (status == kExitNothingAnalysed) return status;
    if (session.limited()) std::fputs(kLimitNotice, stderr);

    bool written = true;
    if (hex) {
        const HexOutput output =
            options.command == Command::Hex ? WriteRowHex(stdout, session, listener, options.hexRow)
            : options.command == Command::Tag
                ? WriteRowTag(stdout, session, listener, options.hexRow, options.json, shownFile)
                : WriteShowAll(stdout, session, listener);
        if (output == HexOutput::Refused) return kExitNothingAnalysed;
        written = output == HexOutput::Written;
    } else if (text) {
        written = text->Finish(session);
    } else {
        written = WriteJsonReport(stdout, shownFile, session, listener.messages());
    }
    if (!written || outputClosed) {
        std::fputs(kWriteFailed, stderr);
        return kExitNothingAnalysed;
    }
    // The report stands, but a side file asked for is missing or cut short (its message is
    // on standard error already).
    if (!session.parser().sideFileFailures().empty()) return kExitNothingAnalysed;
    return status;
}

}  // namespace cli
