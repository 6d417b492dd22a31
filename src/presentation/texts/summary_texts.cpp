#include "presentation/texts/summary_texts.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

#include "presentation/texts/check_rows.h"

namespace presentation {
namespace {

constexpr const char* kUnknown = "unknown";

template <class... Args>
std::string Format(const char* format, Args... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

std::string Number(std::optional<std::uint32_t> value, const char* unit) {
    return value ? Format("%" PRIu32 "%s", *value, unit) : kUnknown;
}

std::string Rate(std::optional<double> value, const char* format, double scale = 1.0) {
    return value ? Format(format, *value / scale) : kUnknown;
}

void Stream(std::vector<std::string>& lines, const char* name,
            const std::optional<engine::StreamSummary>& stream, bool video) {
    if (!stream) {
        lines.push_back(std::string(name) + ": none");
        return;
    }
    lines.push_back(std::string(name) + ": " + (stream->codec.empty() ? kUnknown : stream->codec));
    lines.push_back(
        video ? Format("  Frames: %" PRIu64 " (%" PRIu64 " key)", stream->frames, stream->keyFrames)
              : Format("  Frames: %" PRIu64, stream->frames));
    if (video) {
        lines.push_back("  Width: " + Number(stream->width, " pixels"));
        lines.push_back("  Height: " + Number(stream->height, " pixels"));
        lines.push_back("  Frame rate: " + Rate(stream->FrameRate(), "%.3f fps"));
    } else {
        lines.push_back("  Sample rate: " + Number(stream->sampleRate, " Hz"));
        lines.push_back("  Channels: " + Number(stream->channels, ""));
    }
    lines.push_back("  Bitrate: " + Rate(stream->Bitrate(), "%.1f kbit/s", 1000.0));
    lines.push_back(stream->frames == 0 ? std::string("  Timestamps: none")
                                        : Format("  Timestamps: %" PRIu32 " to %" PRIu32 " ms",
                                                 stream->firstTimestamp, stream->lastTimestamp));
}

}  // namespace

std::vector<std::string> SummaryLines(const engine::FileSummary& summary, std::size_t errors,
                                      std::size_t warnings) {
    std::vector<std::string> lines;
    lines.push_back(Format("Size: %" PRId64 " bytes", summary.size()));
    lines.push_back("Duration: " + Rate(summary.Duration(), "%.3f s"));
    lines.push_back(
        Format("Tags: %" PRIu64 " (%" PRIu64 " video, %" PRIu64 " audio, %" PRIu64 " script)",
               summary.tags(), summary.videoTags(), summary.audioTags(), summary.scriptTags()));
    Stream(lines, "Video", summary.video(), true);
    Stream(lines, "Audio", summary.audio(), false);
    const std::optional<std::int64_t> offset = summary.StartOffset();
    lines.push_back("A/V start offset: " +
                    (offset ? Format("%" PRId64 " ms", *offset) : std::string(kUnknown)));
    lines.push_back("Checks: " + CheckSummaryText(errors, warnings));
    return lines;
}

}  // namespace presentation
