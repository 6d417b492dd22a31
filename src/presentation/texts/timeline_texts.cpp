#include "presentation/texts/timeline_texts.h"

#include <charconv>
#include <string_view>

namespace presentation {
namespace {

// A long file has a line per second of it: numbers go through to_chars, not printf.
class Line {
public:
    // `text` right-aligned in `width` columns (left-aligned when `left`), then a space.
    Line& Cell(std::string_view text, std::size_t width, bool left = false) {
        const std::size_t pad = text.size() < width ? width - text.size() : 0;
        if (!left) m_text.append(pad, ' ');
        m_text.append(text);
        if (left) m_text.append(pad, ' ');
        m_text.push_back(' ');
        return *this;
    }
    template <class Integer>
    Line& Number(Integer value, std::size_t width) {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        return Cell(std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
    }
    Line& Fixed(double value, std::size_t width) {
        char digits[48];
        const auto end =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 3).ptr;
        return Cell(std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
    }
    std::string Take() {
        while (!m_text.empty() && m_text.back() == ' ') m_text.pop_back();
        return std::move(m_text);
    }

private:
    std::string m_text;
};

void AppendOptional(std::string& text, const std::optional<std::int64_t>& value) {
    if (!value) {
        text.push_back('-');
        return;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, *value).ptr;
    text.append(digits, end);
}

constexpr std::size_t kTime = 13, kRate = 12, kFps = 8, kKey = 5, kTypes = 14, kDrift = 9;
constexpr std::size_t kFrames = 8;

}  // namespace

double KbitPerSecond(std::uint64_t bytes, std::uint32_t stepMs) {
    return static_cast<double>(bytes) * 8.0 / stepMs;
}

double FramesPerSecond(std::uint32_t frames, std::uint32_t stepMs) {
    return static_cast<double>(frames) * 1000.0 / stepMs;
}

std::string MediaTimeText(std::uint32_t ms) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, ms / 3'600'000).ptr;
    std::string text(digits, end);
    const auto two = [&](std::uint32_t value) {
        text.push_back(static_cast<char>('0' + value / 10));
        text.push_back(static_cast<char>('0' + value % 10));
    };
    text.push_back(':');
    two(ms / 60'000 % 60);
    text.push_back(':');
    two(ms / 1000 % 60);
    text.push_back('.');
    text.push_back(static_cast<char>('0' + ms % 1000 / 100));
    two(ms % 100);
    return text;
}

std::string TimelineHeaderLine() {
    return Line()
        .Cell("start", kTime, true)
        .Cell("video kbit/s", kRate)
        .Cell("audio kbit/s", kRate)
        .Cell("fps", kFps)
        .Cell("key", kKey)
        .Cell("I/P/B", kTypes, true)
        .Cell("A/V drift", kDrift)
        .Cell("largest v/a", 0)
        .Take();
}

std::string TimelineRowLine(const engine::TimelineRow& row, std::uint32_t stepMs) {
    std::string types = std::to_string(row.iFrames);
    types.append("/").append(std::to_string(row.pFrames));
    types.append("/").append(std::to_string(row.bFrames));
    std::string drift;
    AppendOptional(drift, row.avDrift());
    std::string largest;
    AppendOptional(largest, row.maxVideoInterval);
    largest.push_back('/');
    AppendOptional(largest, row.maxAudioInterval);
    return Line()
        .Cell(MediaTimeText(row.start), kTime, true)
        .Fixed(KbitPerSecond(row.videoBytes, stepMs), kRate)
        .Fixed(KbitPerSecond(row.audioBytes, stepMs), kRate)
        .Fixed(FramesPerSecond(row.videoFrames, stepMs), kFps)
        .Number(row.keyFrames, kKey)
        .Cell(types, kTypes, true)
        .Cell(drift, kDrift)
        .Cell(largest, 0)
        .Take();
}

std::string GopHeaderLine() {
    return Line().Cell("GOP", kTime, true).Cell("frames", kFrames).Cell("duration", kDrift).Take();
}

std::string GopLine(const engine::TimelineGop& gop) {
    return Line()
        .Cell(MediaTimeText(gop.timestamp), kTime, true)
        .Number(gop.frames, kFrames)
        .Number(gop.duration, kDrift)
        .Take();
}

}  // namespace presentation
