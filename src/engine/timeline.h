#pragma once
// What a stream does over media time: one row per step of timestamps, over the tags that carry
// a coded frame (sequence headers and ends of sequence carry none), and the list of GOPs. Fed
// one frame at a time, so that it grows while a walk goes on; it keeps a row per step that
// holds a frame and a GOP per key frame, never anything per tag.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace engine {

// The picture type the first slice of a video frame gives.
enum class PictureType : std::uint8_t { Unknown, I, P, B };

struct TimelineFrame {
    bool video = false;
    std::uint32_t timestamp = 0;
    std::uint32_t bytes = 0;  // the tag's DataSize
    bool key = false;         // FrameType 1
    PictureType picture = PictureType::Unknown;
    // Where its tag is: the offset of its first header byte and its row of the tag list.
    std::int64_t offset = -1;
    std::int32_t tag = -1;
};

struct TimelineRow {
    std::uint32_t start = 0;  // the row covers [start, start + step)
    std::uint64_t videoBytes = 0;
    std::uint64_t audioBytes = 0;
    std::uint32_t videoFrames = 0;
    std::uint32_t audioFrames = 0;
    std::uint32_t keyFrames = 0;
    std::uint32_t iFrames = 0;
    std::uint32_t pFrames = 0;
    std::uint32_t bFrames = 0;
    // The DataSize of the frames of each picture type, for their mean size.
    std::uint64_t iBytes = 0;
    std::uint64_t pBytes = 0;
    std::uint64_t bBytes = 0;
    // The timestamps of the last frame of each stream the walk met in this step.
    std::optional<std::uint32_t> lastVideo;
    std::optional<std::uint32_t> lastAudio;
    // The largest step from a stream's previous frame to one of its frames in this row (signed:
    // a timestamp that goes back gives a negative step).
    std::optional<std::int64_t> maxVideoInterval;
    std::optional<std::int64_t> maxAudioInterval;
    // The tag of the step's first frame in walk order (file order): its offset and list row.
    std::int64_t firstOffset = -1;
    std::int32_t firstTag = -1;

    // Audio ahead of video is positive; nothing unless the step holds frames of both.
    std::optional<std::int64_t> avDrift() const {
        if (!lastAudio || !lastVideo) return std::nullopt;
        return std::int64_t{*lastAudio} - std::int64_t{*lastVideo};
    }
    bool empty() const { return videoFrames == 0 && audioFrames == 0; }
    friend bool operator==(const TimelineRow&, const TimelineRow&) = default;
};

// A key frame and the video frames after it up to the next key frame.
struct TimelineGop {
    std::uint32_t timestamp = 0;
    std::uint64_t frames = 0;  // the key frame included
    // To the next key frame's timestamp; the last GOP of the walk up to its last frame.
    std::int64_t duration = 0;
    // The key frame's tag: its offset and list row.
    std::int64_t offset = -1;
    std::int32_t tag = -1;
    friend bool operator==(const TimelineGop&, const TimelineGop&) = default;
};

class Timeline {
public:
    static constexpr std::uint32_t kDefaultStep = 1000;
    static constexpr std::uint32_t kMaxStep = 3'600'000;

    // `stepMs` from 1 to kMaxStep.
    explicit Timeline(std::uint32_t stepMs = kDefaultStep);
    // A copy has the rows of the original and its own hint into them.
    Timeline(const Timeline& other);
    Timeline& operator=(const Timeline& other);

    void Add(const TimelineFrame& frame);

    std::uint32_t step() const { return m_step; }
    bool empty() const { return m_rows.empty(); }
    // The rows from the first frame's row to the last one's in order, empty ones included;
    // nothing before the first frame.
    std::uint64_t rowCount() const;
    // Row `index` of that order: its start is (first row + index) * step.
    TimelineRow row(std::uint64_t index) const;
    // The row of index `index` (start / step), empty when it holds no frame.
    TimelineRow rowAt(std::uint32_t index) const;
    // Calls `visit(row)` for every row in order, empty ones made on the way.
    template <class Visit>
    void ForEachRow(Visit visit) const {
        if (m_rows.empty()) return;
        std::uint64_t next = m_rows.begin()->first;
        for (const auto& [index, held] : m_rows) {
            for (; next < index; ++next) visit(EmptyRow(next));
            visit(held);
            next = index + 1;
        }
    }
    // The rows that hold a frame, by their index (start / step).
    const std::map<std::uint32_t, TimelineRow>& heldRows() const { return m_rows; }

    // Every GOP so far; the last one grows until the next key frame comes.
    const std::vector<TimelineGop>& gops() const { return m_gops; }

    // Rows a walk that goes on cannot change any more, as far as the streams tell: those that
    // end at or before the newest timestamp of each stream (a stream more than kGoneAfter behind
    // the other no longer holds rows back). Their indexes are below the result.
    std::uint32_t settledRowEnd() const;
    static constexpr std::uint32_t kGoneAfter = 10'000;

    // A reader that has taken the rows below `rowEnd` (by index) learns of each later change to
    // one of them through TakeLateRows, in the order they changed, each once.
    void MarkTaken(std::uint32_t rowEnd) { m_takenEnd = rowEnd; }
    std::vector<std::uint32_t> TakeLateRows();

private:
    struct Stream {
        std::optional<std::uint32_t> newest;    // the largest timestamp so far
        std::optional<std::uint32_t> previous;  // the timestamp of the frame before
    };
    TimelineRow EmptyRow(std::uint64_t index) const;
    TimelineRow& RowOf(std::uint32_t timestamp);
    void AddVideo(const TimelineFrame& frame, TimelineRow& row);
    static void Interval(Stream& stream, std::uint32_t timestamp,
                         std::optional<std::int64_t>& largest);

    std::uint32_t m_step;
    std::map<std::uint32_t, TimelineRow> m_rows;
    std::map<std::uint32_t, TimelineRow>::iterator m_lastRow = m_rows.end();
    Stream m_video;
    Stream m_audio;
    std::vector<TimelineGop> m_gops;
    std::uint32_t m_takenEnd = 0;
    std::vector<std::uint32_t> m_lateRows;
};

}  // namespace engine
