#include "cli/repair_report.h"

#include <rapidjson/filewritestream.h>
#include <rapidjson/writer.h>

#include <cinttypes>
#include <string_view>
#include <vector>

#include "cli/run_status.h"
#include "cli/utf8_text.h"
#include "repair/repair_texts.h"

namespace cli {
namespace {

using Writer = rapidjson::Writer<rapidjson::FileWriteStream>;

// Writes the text as it is, without a check of its encoding; paths go through Path instead.
void Text(Writer& w, std::string_view text) {
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void Path(Writer& w, const std::string& path) {
    // The conditional yields a temporary string, which lives until Text has returned.
    Text(w, IsValidUtf8(path) ? path : ToValidUtf8(path));
}

}  // namespace

bool WriteRepairText(std::FILE* out, const repair::RepairResult& result) {
    for (const engine::CheckFinding& change : result.changes) {
        const std::string_view level = engine::LevelName(change.level);
        // The views carry no terminating null, so "%.*s" gets their lengths, as int. Offsets are
        // padded to eight hex digits: 4096 prints as 0x00001000, and larger ones simply grow
        // longer.
        std::fprintf(out, "0x%08" PRIx64 ": %.*s %.*s: %s\n",
                     static_cast<std::uint64_t>(change.offset), static_cast<int>(level.size()),
                     level.data(), static_cast<int>(change.code.size()), change.code.data(),
                     change.message.c_str());
    }
    std::fprintf(out, "%s\n%s\n", repair::RepairCountsText(result).c_str(),
                 repair::RepairOutcomeText(result).c_str());
    // ferror also catches a failed print above that the final fflush would not report.
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool WriteRepairJson(std::FILE* out, const std::string& file, const repair::RepairResult& result) {
    std::vector<char> buffer(1 << 16);
    rapidjson::FileWriteStream stream(out, buffer.data(), buffer.size());
    Writer w(stream);
    w.StartObject();
    w.Key("file");
    Path(w, file);
    w.Key("output");
    w.StartArray();
    for (const std::string& path : result.outputs) Path(w, path);
    w.EndArray();
    w.Key("changes");
    w.StartArray();
    for (const engine::CheckFinding& change : result.changes) {
        w.StartObject();
        w.Key("level");
        Text(w, engine::LevelName(change.level));
        w.Key("code");
        Text(w, change.code);
        w.Key("offset");
        w.Int64(change.offset);
        w.Key("message");
        Text(w, change.message);
        w.EndObject();
    }
    w.EndArray();
    w.Key("errors");
    w.Uint64(result.errorCount());
    w.Key("warnings");
    w.Uint64(result.warningCount());
    w.EndObject();
    stream.Put('\n');
    // Moves the rest of the buffer into the FILE; the fflush below can only push out what has
    // arrived there.
    stream.Flush();
    return std::fflush(out) == 0 && !std::ferror(out);
}

int RunRepair(const CliOptions& options, bool outputClosed) {
    repair::RepairOptions repairOptions;
    repairOptions.split = options.split;
    repairOptions.keepTimestamps = options.keepTimestamps;
    repairOptions.jumpMs = options.jumpMs;
    const repair::RepairResult result =
        repair::RepairFLVFile(options.file, options.repairOut, repairOptions);
    // The reason goes to standard error, so standard output stays empty on failure, even when JSON
    // was asked for.
    if (!result.written) {
        std::fprintf(stderr, "vexlor-cli: %s\n", repair::RepairOutcomeText(result).c_str());
        return kExitNothingAnalysed;
    }
    const bool written = options.json ? WriteRepairJson(stdout, options.file, result)
                                      : WriteRepairText(stdout, result);
    // With outputClosed set the run fails even if the writes succeeded. The repaired files exist
    // by then and are left in place.
    if (!written || outputClosed) {
        std::fputs(kWriteFailed, stderr);
        return kExitNothingAnalysed;
    }
    return kExitOk;
}

}  // namespace cli
