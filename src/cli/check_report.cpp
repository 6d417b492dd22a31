#include "cli/check_report.h"

#include <rapidjson/filewritestream.h>
#include <rapidjson/writer.h>

#include <cinttypes>
#include <string_view>
#include <vector>

#include "cli/cli_listener.h"
#include "cli/failure_reasons.h"
#include "cli/json_objects.h"
#include "cli/run_status.h"
#include "cli/utf8_text.h"
#include "engine/flv_parser.h"
#include "presentation/analysis_session.h"
#include "presentation/texts/check_rows.h"

namespace cli {
namespace {

using Writer = JsonWriter;

void Text(Writer& w, std::string_view text) {
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace

void WriteFindingLine(std::FILE* out, const engine::CheckFinding& finding) {
    const std::string_view level = engine::LevelName(finding.level);
    // The level and the code are printed by length, so they need no terminating null; printf wants
    // that length as an int. Offset 4660 prints as 0x00001234, and an offset past 32 bits gets
    // more than eight digits.
    std::fprintf(out, "0x%08" PRIx64 ": %.*s %.*s: %s\n",
                 static_cast<std::uint64_t>(finding.offset), static_cast<int>(level.size()),
                 level.data(), static_cast<int>(finding.code.size()), finding.code.data(),
                 finding.message.c_str());
}

bool WriteCheckText(std::FILE* out, const engine::StreamCheck& check) {
    for (const engine::CheckFinding& finding : check.findings()) WriteFindingLine(out, finding);
    const std::string summary =
        presentation::CheckSummaryText(check.errorCount(), check.warningCount());
    std::fprintf(out, "%s\n", summary.c_str());
    // The fprintf results are not looked at, so ferror catches an earlier failed write and fflush
    // one that shows only now.
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool WriteCheckJson(std::FILE* out, const std::string& file, const engine::StreamCheck& check) {
    std::vector<char> buffer(1 << 16);
    rapidjson::FileWriteStream stream(out, buffer.data(), buffer.size());
    Writer w(stream);
    w.StartObject();
    w.Key("file");
    // JSON must be valid UTF-8 but a path may hold other bytes, so the name shown can differ from
    // the one on disk.
    Text(w, IsValidUtf8(file) ? file : ToValidUtf8(file));
    w.Key("checks");
    w.StartArray();
    for (const engine::CheckFinding& finding : check.findings()) WriteFindingObject(w, finding);
    w.EndArray();
    w.Key("errors");
    w.Uint64(check.errorCount());
    w.Key("warnings");
    w.Uint64(check.warningCount());
    w.EndObject();
    stream.Put('\n');
    // Hands the stream's own buffer to `out`; without it the newline would stay behind and fflush
    // would not see it.
    stream.Flush();
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool WalkWholeFile(const CliOptions& options, engine::FlvParser& parser,
                   const engine::TagObservers& observers) {
    const std::string path = OpenPath(options);
    if (presentation::IsEmptyFile(path)) {
        CliListener().OnMessage(presentation::kFileSizeZeroMessage);
        WriteFailureReason(options.file, kEmptyFileReason);
        return false;
    }
    engine::ParseOptions parseOptions;
    parseOptions.resync = options.resync;
    // Nothing is kept per tag, so that the memory does not grow with the file.
    parseOptions.keepTagRecords = false;
    RowlessListener listener(options.quiet);
    parser.ParseFLVFile(path, parseOptions, listener, observers);
    if (parser.walkEnd() == engine::WalkEnd::NotRun) {
        WriteFailureReason(options.file, OpenFailureReason(parser.openError()));
        return false;
    }
    return true;
}

int RunCheck(const CliOptions& options, bool outputClosed) {
    engine::FlvParser parser;
    engine::CheckOptions checkOptions;
    checkOptions.jumpThresholdMs = options.jumpMs;
    engine::StreamCheck check(checkOptions);
    // What else went wrong than the file's opening is among the findings.
    if (!WalkWholeFile(options, parser, engine::TagObservers{&check})) return kExitNothingAnalysed;

    const bool written =
        options.json ? WriteCheckJson(stdout, options.file, check) : WriteCheckText(stdout, check);
    if (!written || outputClosed) {
        std::fputs(kWriteFailed, stderr);
        return kExitNothingAnalysed;
    }
    return check.errorCount() > 0 ? kExitAnalysisFailed : kExitOk;
}

}  // namespace cli
