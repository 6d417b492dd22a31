#include "cli/cli_analysis.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "capture/capture_url.h"
#include "cli/cli_capture.h"
#include "cli/cli_listener.h"
#include "cli/failure_reasons.h"
#include "cli/hex_output.h"
#include "cli/json_report.h"
#include "cli/run_status.h"
#include "cli/tag_output.h"
#include "cli/text_report.h"
#include "engine/spill_file.h"
#include "presentation/analysis_session.h"

namespace cli {
namespace {

// 64 Ki tags per list; a file of fewer tags needs no temporary file.
constexpr std::size_t kJsonResidentBlocks = 16;

}  // namespace

int RunAnalysis(const CliOptions& options, bool outputClosed) {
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
    // The JSON report reads each per-tag list once, in order, after the walk: past a few blocks
    // they wait in temporary files, so its memory does not grow with the file.
    if (!hex && options.json) start.spillBeyondBlocks = kJsonResidentBlocks;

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
        try {
            written = WriteJsonReport(stdout, shownFile, session, listener.messages());
        } catch (const engine::SpillReadError&) {
            std::fflush(stdout);
            std::fputs(kSpillReadFailed, stderr);
            return kExitNothingAnalysed;
        }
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
