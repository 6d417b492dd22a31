#include "cli/cli_follow.h"

#include <rapidjson/filewritestream.h>
#include <rapidjson/writer.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/termination_signals.h"
#include "cli/check_report.h"
#include "cli/cli_capture.h"
#include "cli/cli_listener.h"
#include "cli/failure_reasons.h"
#include "cli/json_objects.h"
#include "cli/run_status.h"
#include "cli/text_report.h"
#include "presentation/analysis_session.h"
#include "presentation/texts/check_rows.h"

namespace cli {
namespace {

// How often the file is looked at for new bytes: well inside the 300 ms a row may take from
// being written to being printed.
constexpr std::chrono::milliseconds kFollowInterval{100};

using Clock = std::chrono::steady_clock;

// The check's findings, each written once as the walk finds it. Those that only the end of the
// walk gives, or whose text the end completes (a count), come at the end, after the others.
class FindingFeed {
public:
    template <class Write>
    void New(const std::vector<engine::CheckFinding>& live, Write write) {
        for (std::size_t i = m_seen; i < live.size(); ++i) {
            m_written.insert(Key(live[i]));
            write(live[i]);
        }
        m_seen = live.size();
    }
    template <class Write>
    void Rest(const std::vector<engine::CheckFinding>& last, Write write) {
        for (const engine::CheckFinding& finding : last) {
            const auto written = m_written.find(Key(finding));
            if (written != m_written.end()) {
                m_written.erase(written);
            } else {
                write(finding);
            }
        }
    }

private:
    static std::string Key(const engine::CheckFinding& f) {
        return std::string(f.code) + '\n' + std::to_string(f.offset) + '\n' +
               std::to_string(f.row) + '\n' + f.message;
    }
    std::size_t m_seen = 0;
    std::multiset<std::string> m_written;
};

// What the follow writes: the rows of the text report, or JSON Lines; with --check, findings.
class FollowOutput {
public:
    FollowOutput(const CliOptions& options, presentation::AnalysisSession& session,
                 CliListener& listener, bool limitRows)
        : m_options(options), m_session(session), m_stream(stdout, m_buffer, sizeof m_buffer) {
        if (!options.json && options.command != Command::Check) {
            m_text.emplace(stdout, session.rows(), limitRows);
            listener.setRowSink([this](std::int32_t row) { m_text->Row(row); });
        }
    }

    // What the latest step added.
    void Step() {
        if (m_options.json) {
            WriteNewRows();
            if (const engine::StreamCheck* check = m_session.check()) {
                m_findings.New(check->findings(), [this](const auto& f) { FindingLine(f); });
            }
        } else if (m_options.command == Command::Check) {
            if (const engine::StreamCheck* check = m_session.check()) {
                m_findings.New(check->findings(),
                               [](const auto& f) { WriteFindingLine(stdout, f); });
            }
        }
        std::fflush(stdout);
    }

    // The rest once the follow has ended; false when writing failed.
    bool Finish() {
        const engine::StreamCheck* check = m_session.check();
        if (m_text) return m_text->Finish(m_session);
        if (m_options.json) {
            WriteNewRows();
            if (check)
                m_findings.Rest(check->findings(), [this](const auto& f) { FindingLine(f); });
            JsonWriter w(m_stream);
            w.StartObject();
            if (m_options.command == Command::Check) {
                w.Key("errors");
                w.Uint64(check ? check->errorCount() : 0);
                w.Key("warnings");
                w.Uint64(check ? check->warningCount() : 0);
            } else {
                w.Key("limited");
                w.Bool(m_session.limited());
                w.Key("statistics");
                WriteStatisticsObject(w, m_session);
            }
            w.EndObject();
            EndLine();
        } else if (check) {
            m_findings.Rest(check->findings(), [](const auto& f) { WriteFindingLine(stdout, f); });
            const std::string summary =
                presentation::CheckSummaryText(check->errorCount(), check->warningCount());
            std::fprintf(stdout, "%s\n", summary.c_str());
        }
        return std::fflush(stdout) == 0 && !std::ferror(stdout);
    }

private:
    void WriteNewRows() {
        if (m_options.command == Command::Check) return;
        RowTexts texts(m_session.rows());
        // A row is written with its segment, which the walk records after reporting the tag.
        const std::int32_t rows = m_session.rows().rowCount();
        for (; m_rowsWritten < rows; ++m_rowsWritten) {
            JsonWriter w(m_stream);
            WriteTagObject(w, m_session, texts, m_rowsWritten);
            EndLine();
        }
    }
    void FindingLine(const engine::CheckFinding& finding) {
        JsonWriter w(m_stream);
        WriteFindingObject(w, finding);
        EndLine();
    }
    void EndLine() {
        m_stream.Put('\n');
        m_stream.Flush();
    }

    const CliOptions& m_options;
    presentation::AnalysisSession& m_session;
    char m_buffer[1 << 16];
    rapidjson::FileWriteStream m_stream;
    std::optional<TextReport> m_text;
    FindingFeed m_findings;
    std::int32_t m_rowsWritten = 0;
};

int Status(const CliOptions& options, const presentation::AnalysisSession& session,
           const std::string& shownFile) {
    const engine::FlvParser& parser = session.parser();
    if (options.command == Command::Check) {
        if (parser.walkEnd() == engine::WalkEnd::NotRun) {
            WriteFailureReason(shownFile, OpenFailureReason(parser.openError()));
            return kExitNothingAnalysed;
        }
        return session.check() && session.check()->errorCount() > 0 ? kExitAnalysisFailed : kExitOk;
    }
    for (const std::string& reason : FailureReasons(parser)) WriteFailureReason(shownFile, reason);
    return AnalysisStatus(parser);
}

}  // namespace

bool ReadyToFollow(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0;
}

void WatchGrowingFile(std::uint32_t idleSeconds, const std::function<bool()>& step,
                      const std::function<bool()>& over) {
    app::TerminationSignals signals;
    const std::chrono::seconds idle(idleSeconds);
    Clock::time_point lastGrowth = Clock::now();
    for (;;) {
        if (step()) lastGrowth = Clock::now();
        if (over()) break;
        if (idleSeconds > 0 && Clock::now() - lastGrowth >= idle) break;
        if (signals.Wait(kFollowInterval)) break;
    }
}

int RunFollow(const CliOptions& options, bool outputClosed) {
    CliListener listener(stderr, options.quiet);
    presentation::AnalysisSession session(listener);
    presentation::StartOptions start;
    start.outputVideo = options.videoOut;
    start.outputAudio = options.audioOut;
    // The check walks the whole file, as --check does.
    start.limitItems = !options.noLimit && options.command != Command::Check;
    start.hexLoading = presentation::HexLoading::Deferred;
    start.resync = options.resync;
    start.check = options.json || options.command == Command::Check;
    start.checkOptions.jumpThresholdMs = options.jumpMs;
    // Regular files only: a follow looks at the file's size.
    start.regularFileOnly = true;
    FollowOutput output(options, session, listener, start.limitItems);

    std::string shownFile = options.file;
    bool begun = false;
    bool emptyFile = false;
    auto begin = [&](const std::string& path) {
        start.pathText = path;
        begun = true;
        emptyFile = session.BeginFollow(start) == presentation::StartOutcome::EmptyFile;
    };
    // One look at the file: begins the follow once there is something to follow, else walks
    // what came; whether the file grew.
    auto step = [&](const std::string& path) {
        if (!begun) {
            if (!ReadyToFollow(path)) return false;
            begin(path);
            output.Step();
            return true;
        }
        const bool grew = session.FollowStep();
        output.Step();
        return grew;
    };

    if (options.command == Command::Capture) {
        // The captured file itself, so that any URL the controller records can be followed.
        const std::optional<std::string> captured =
            CaptureStream(options.captureUrl, options.seconds, listener, options.quiet,
                          [&](const std::string& file) {
                              if (!begun || session.following()) step(file);
                          });
        if (!captured) return kExitNothingAnalysed;
        shownFile = *captured;
        if (!begun) begin(*captured);
    } else {
        const std::string path = OpenPath(options);
        // Nothing more can come once the file did not open, or a tag or the limit ended the walk.
        WatchGrowingFile(
            options.idleSeconds, [&] { return step(path); },
            [&] { return begun && (!session.following() || !session.walking()); });
        if (!begun) begin(path);
    }
    session.EndFollow();

    if (emptyFile) {
        WriteFailureReason(shownFile, kEmptyFileReason);
        return kExitNothingAnalysed;
    }
    const int status = Status(options, session, shownFile);
    if (status == kExitNothingAnalysed) return status;
    if (options.command != Command::Check && session.limited()) std::fputs(kLimitNotice, stderr);
    if (!output.Finish() || outputClosed) {
        std::fputs(kWriteFailed, stderr);
        return kExitNothingAnalysed;
    }
    if (!session.parser().sideFileFailures().empty()) return kExitNothingAnalysed;
    return status;
}

}  // namespace cli
