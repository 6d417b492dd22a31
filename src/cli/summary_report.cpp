#include "cli/summary_report.h"

#include <rapidjson/filewritestream.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cli/check_report.h"
#include "cli/failure_reasons.h"
#include "cli/json_objects.h"
#include "cli/run_status.h"
#include "cli/utf8_text.h"
#include "engine/flv_parser.h"
#include "presentation/texts/summary_texts.h"

namespace cli {
namespace {

using Writer = JsonWriter;

void Text(Writer& w, std::string_view text) {
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

template <class T>
void NumberOrNull(Writer& w, const std::optional<T>& value) {
    if (!value) {
        w.Null();
    } else if constexpr (std::is_floating_point_v<T>) {
        w.Double(*value);
    } else if constexpr (std::is_signed_v<T>) {
        w.Int64(*value);
    } else {
        w.Uint64(*value);
    }
}

// The timestamps of a stream without frames are unknown.
std::optional<std::uint32_t> Timestamp(const engine::StreamSummary& stream, std::uint32_t value) {
    return stream.frames > 0 ? std::optional<std::uint32_t>(value) : std::nullopt;
}

void Stream(Writer& w, const std::optional<engine::StreamSummary>& stream, bool video) {
    if (!stream) {
        w.Null();
        return;
    }
    w.StartObject();
    w.Key("codec");
    if (stream->codec.empty()) {
        w.Null();
    } else {
        Text(w, IsValidUtf8(stream->codec) ? stream->codec : ToValidUtf8(stream->codec));
    }
    w.Key("frames");
    w.Uint64(stream->frames);
    if (video) {
        w.Key("keyFrames");
        w.Uint64(stream->keyFrames);
        w.Key("width");
        NumberOrNull(w, stream->width);
        w.Key("height");
        NumberOrNull(w, stream->height);
        w.Key("fps");
        NumberOrNull(w, stream->FrameRate());
    } else {
        w.Key("sampleRate");
        NumberOrNull(w, stream->sampleRate);
        w.Key("channels");
        NumberOrNull(w, stream->channels);
    }
    // Whole bits a second, as media information tools give them.
    const std::optional<double> bitrate = stream->Bitrate();
    w.Key("bitrate");
    NumberOrNull(w, bitrate ? std::optional<std::uint64_t>(std::llround(*bitrate)) : std::nullopt);
    w.Key("firstTimestamp");
    NumberOrNull(w, Timestamp(*stream, stream->firstTimestamp));
    w.Key("lastTimestamp");
    NumberOrNull(w, Timestamp(*stream, stream->lastTimestamp));
    w.EndObject();
}

bool WriteSummaryText(std::FILE* out, const engine::FileSummary& summary,
                      const engine::StreamCheck& check) {
    for (const std::string& line :
         presentation::SummaryLines(summary, check.errorCount(), check.warningCount())) {
        std::fprintf(out, "%s\n", line.c_str());
    }
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace

bool WriteSummaryJson(std::FILE* out, const std::string& file, const engine::FileSummary& summary,
                      const engine::StreamCheck& check) {
    std::vector<char> buffer(1 << 12);
    rapidjson::FileWriteStream stream(out, buffer.data(), buffer.size());
    Writer w(stream);
    w.StartObject();
    w.Key("file");
    Text(w, IsValidUtf8(file) ? file : ToValidUtf8(file));
    w.Key("duration");
    NumberOrNull(w, summary.Duration());
    w.Key("size");
    w.Int64(summary.size());
    w.Key("tags");
    w.StartObject();
    w.Key("total");
    w.Uint64(summary.tags());
    w.Key("video");
    w.Uint64(summary.videoTags());
    w.Key("audio");
    w.Uint64(summary.audioTags());
    w.Key("script");
    w.Uint64(summary.scriptTags());
    w.EndObject();
    w.Key("video");
    Stream(w, summary.video(), true);
    w.Key("audio");
    Stream(w, summary.audio(), false);
    w.Key("startOffset");
    NumberOrNull(w, summary.StartOffset());
    w.Key("checks");
    w.StartObject();
    w.Key("errors");
    w.Uint64(check.errorCount());
    w.Key("warnings");
    w.Uint64(check.warningCount());
    w.EndObject();
    w.EndObject();
    stream.Put('\n');
    stream.Flush();
    return std::fflush(out) == 0 && !std::ferror(out);
}

int RunSummary(const CliOptions& options, bool outputClosed) {
    engine::FlvParser parser;
    engine::CheckOptions checkOptions;
    checkOptions.jumpThresholdMs = options.jumpMs;
    engine::StreamCheck check(checkOptions);
    engine::FileSummary summary;
    if (!WalkWholeFile(options, parser, engine::TagObservers{&summary, &check}))
        return kExitNothingAnalysed;
    for (const std::string& reason : FailureReasons(parser)) {
        WriteFailureReason(options.file, reason);
    }
    const bool written = options.json ? WriteSummaryJson(stdout, options.file, summary, check)
                                      : WriteSummaryText(stdout, summary, check);
    if (!written || outputClosed) {
        std::fputs(kWriteFailed, stderr);
        return kExitNothingAnalysed;
    }
    return AnalysisStatus(parser);
}

}  // namespace cli
