#include "cli/timeline_report.h"

#include <rapidjson/filewritestream.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "cli/cli_follow.h"
#include "cli/cli_listener.h"
#include "cli/failure_reasons.h"
#include "cli/json_objects.h"
#include "cli/run_status.h"
#include "cli/utf8_text.h"
#include "engine/flv_parser.h"
#include "engine/timeline_observer.h"
#include "presentation/analysis_session.h"
#include "presentation/texts/timeline_texts.h"

namespace cli {
namespace {

using Writer = JsonWriter;

void OptionalNumber(Writer& w, const std::optional<std::int64_t>& value) {
    if (value) {
        w.Int64(*value);
    } else {
        w.Null();
    }
}

void FileName(Writer& w, const std::string& file) {
    const std::string text = IsValidUtf8(file) ? file : ToValidUtf8(file);
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// {"start", "videoBytes", "audioBytes", "videoFrames", "audioFrames", "keyFrames",
// "frameTypes": {"I", "P", "B"}, "avDrift", "maxVideoInterval", "maxAudioInterval"}.
void WriteRowObject(Writer& w, const engine::TimelineRow& row) {
    w.StartObject();
    w.Key("start");
    w.Uint(row.start);
    w.Key("videoBytes");
    w.Uint64(row.videoBytes);
    w.Key("audioBytes");
    w.Uint64(row.audioBytes);
    w.Key("videoFrames");
    w.Uint(row.videoFrames);
    w.Key("audioFrames");
    w.Uint(row.audioFrames);
    w.Key("keyFrames");
    w.Uint(row.keyFrames);
    w.Key("frameTypes");
    w.StartObject();
    w.Key("I");
    w.Uint(row.iFrames);
    w.Key("P");
    w.Uint(row.pFrames);
    w.Key("B");
    w.Uint(row.bFrames);
    w.EndObject();
    w.Key("avDrift");
    OptionalNumber(w, row.avDrift());
    w.Key("maxVideoInterval");
    OptionalNumber(w, row.maxVideoInterval);
    w.Key("maxAudioInterval");
    OptionalNumber(w, row.maxAudioInterval);
    w.EndObject();
}

// {"timestamp", "frames", "duration"}.
void WriteGopObject(Writer& w, const engine::TimelineGop& gop) {
    w.StartObject();
    w.Key("timestamp");
    w.Uint(gop.timestamp);
    w.Key("frames");
    w.Uint64(gop.frames);
    w.Key("duration");
    w.Int64(gop.duration);
    w.EndObject();
}

bool Flushed(std::FILE* out) {
    return std::fflush(out) == 0 && !std::ferror(out);
}

void WriteGopLines(std::FILE* out, const engine::Timeline& timeline) {
    std::fprintf(out, "\n%s\n", presentation::GopHeaderLine().c_str());
    for (const engine::TimelineGop& gop : timeline.gops()) {
        std::fputs(presentation::GopLine(gop).c_str(), out);
        std::fputc('\n', out);
    }
}

// What a follow writes as the walk goes on: each row once the streams have passed its end (a
// row a late frame changed again, then, as a later line with the same start), and with --json
// each GOP once the next key frame has closed it.
class FollowFeed {
public:
    FollowFeed(std::FILE* out, bool json, std::string file)
        : m_out(out),
          m_json(json),
          m_file(std::move(file)),
          m_stream(out, m_buffer, sizeof m_buffer) {}

    void Step(engine::Timeline& timeline) {
        if (timeline.empty()) return;
        Rows(timeline, timeline.settledRowEnd());
        if (m_json) {
            const std::vector<engine::TimelineGop>& gops = timeline.gops();
            for (; m_gopsWritten + 1 < gops.size(); ++m_gopsWritten) Gop(gops[m_gopsWritten]);
        }
        std::fflush(m_out);
    }

    bool Finish(engine::Timeline& timeline) {
        if (!timeline.empty()) Rows(timeline, timeline.heldRows().rbegin()->first + 1ull);
        if (!m_json) {
            if (!m_headerWritten)
                std::fprintf(m_out, "%s\n", presentation::TimelineHeaderLine().c_str());
            WriteGopLines(m_out, timeline);
            return Flushed(m_out);
        }
        const std::vector<engine::TimelineGop>& gops = timeline.gops();
        for (; m_gopsWritten < gops.size(); ++m_gopsWritten) Gop(gops[m_gopsWritten]);
        Writer w(m_stream);
        w.StartObject();
        w.Key("file");
        FileName(w, m_file);
        w.Key("step");
        w.Uint(timeline.step());
        w.EndObject();
        EndLine();
        return Flushed(m_out);
    }

private:
    // The late rows, then those from the last one written up to `end` (an index, exclusive).
    void Rows(engine::Timeline& timeline, std::uint64_t end) {
        if (!m_rowEnd) m_rowEnd = timeline.heldRows().begin()->first;
        for (const std::uint32_t index : timeline.TakeLateRows())
            Row(timeline.rowAt(index), timeline.step());
        for (; *m_rowEnd < end; ++*m_rowEnd)
            Row(timeline.rowAt(static_cast<std::uint32_t>(*m_rowEnd)), timeline.step());
        timeline.MarkTaken(
            static_cast<std::uint32_t>(std::min<std::uint64_t>(*m_rowEnd, UINT32_MAX)));
    }
    void Row(const engine::TimelineRow& row, std::uint32_t step) {
        if (!m_json) {
            if (!m_headerWritten)
                std::fprintf(m_out, "%s\n", presentation::TimelineHeaderLine().c_str());
            m_headerWritten = true;
            std::fprintf(m_out, "%s\n", presentation::TimelineRowLine(row, step).c_str());
            return;
        }
        Writer w(m_stream);
        WriteRowObject(w, row);
        EndLine();
    }
    void Gop(const engine::TimelineGop& gop) {
        Writer w(m_stream);
        WriteGopObject(w, gop);
        EndLine();
    }
    void EndLine() {
        m_stream.Put('\n');
        m_stream.Flush();
    }

    std::FILE* m_out;
    bool m_json;
    std::string m_file;
    char m_buffer[1 << 16];
    rapidjson::FileWriteStream m_stream;
    bool m_headerWritten = false;
    std::optional<std::uint64_t> m_rowEnd;  // the index of the next row to write
    std::size_t m_gopsWritten = 0;
};

}  // namespace

bool WriteTimelineJson(std::FILE* out, const std::string& file, const engine::Timeline& timeline) {
    std::vector<char> buffer(1 << 16);
    rapidjson::FileWriteStream stream(out, buffer.data(), buffer.size());
    Writer w(stream);
    w.StartObject();
    w.Key("file");
    FileName(w, file);
    w.Key("step");
    w.Uint(timeline.step());
    w.Key("rows");
    w.StartArray();
    timeline.ForEachRow([&](const engine::TimelineRow& row) { WriteRowObject(w, row); });
    w.EndArray();
    w.Key("gops");
    w.StartArray();
    for (const engine::TimelineGop& gop : timeline.gops()) WriteGopObject(w, gop);
    w.EndArray();
    w.EndObject();
    stream.Put('\n');
    stream.Flush();
    return Flushed(out);
}

bool WriteTimelineText(std::FILE* out, const engine::Timeline& timeline) {
    std::fprintf(out, "%s\n", presentation::TimelineHeaderLine().c_str());
    timeline.ForEachRow([&](const engine::TimelineRow& row) {
        std::fputs(presentation::TimelineRowLine(row, timeline.step()).c_str(), out);
        std::fputc('\n', out);
    });
    WriteGopLines(out, timeline);
    return Flushed(out);
}

int RunTimeline(const CliOptions& options, bool outputClosed) {
    const std::string path = OpenPath(options);
    engine::FlvParser parser;
    engine::TimelineObserver observer(options.stepMs);
    engine::ParseOptions parseOptions;
    parseOptions.resync = options.resync;
    // The timeline keeps a row per step, no record of each tag: memory does not grow with the
    // file's tags.
    parseOptions.keepTagRecords = false;
    RowlessListener listener(options.quiet);
    auto empty = [&] {
        if (!presentation::IsEmptyFile(path)) return false;
        CliListener().OnMessage(presentation::kFileSizeZeroMessage);
        WriteFailureReason(options.file, kEmptyFileReason);
        return true;
    };

    std::optional<FollowFeed> feed;
    if (options.follow) {
        // A follow looks at the file's size.
        parseOptions.regularFileOnly = true;
        feed.emplace(stdout, options.json, options.file);
        bool begun = false;
        bool walking = true;
        std::int64_t size = -1;
        auto step = [&] {
            if (!begun) {
                if (!ReadyToFollow(path)) return false;
                begun = true;
                if (!parser.BeginFLVFile(path, parseOptions, listener, &observer)) return true;
            }
            if (!parser.following()) return false;
            walking = parser.FollowFLVFile();
            feed->Step(observer.timeline());
            const std::int64_t now = parser.state().input.fileSize();
            const bool grew = now != size;
            size = now;
            return grew;
        };
        WatchGrowingFile(options.idleSeconds, step,
                         [&] { return begun && (!parser.following() || !walking); });
        if (!begun) {
            if (empty()) return kExitNothingAnalysed;
            parser.BeginFLVFile(path, parseOptions, listener, &observer);
        }
        if (parser.following()) parser.EndFLVFile();
    } else {
        if (empty()) return kExitNothingAnalysed;
        parser.ParseFLVFile(path, parseOptions, listener, &observer);
    }

    for (const std::string& reason : FailureReasons(parser))
        WriteFailureReason(options.file, reason);
    const int status = AnalysisStatus(parser);
    if (status == kExitNothingAnalysed) return status;
    bool written = false;
    if (feed) {
        written = feed->Finish(observer.timeline());
    } else {
        written = options.json ? WriteTimelineJson(stdout, options.file, observer.timeline())
                               : WriteTimelineText(stdout, observer.timeline());
    }
    if (!written || outputClosed) {
        std::fputs(kWriteFailed, stderr);
        return kExitNothingAnalysed;
    }
    return status;
}

}  // namespace cli
