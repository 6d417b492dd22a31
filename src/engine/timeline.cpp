#include "engine/timeline.h"

#include <algorithm>
#include <cassert>

namespace engine {

Timeline::Timeline(std::uint32_t stepMs) : m_step(stepMs) {
    assert(stepMs >= 1 && stepMs <= kMaxStep);
}

Timeline::Timeline(const Timeline& other)
    : m_step(other.m_step),
      m_rows(other.m_rows),
      m_video(other.m_video),
      m_audio(other.m_audio),
      m_gops(other.m_gops),
      m_takenEnd(other.m_takenEnd),
      m_lateRows(other.m_lateRows) {}

Timeline& Timeline::operator=(const Timeline& other) {
    if (this != &other) {
        Timeline copy(other);
        m_step = copy.m_step;
        m_rows.swap(copy.m_rows);
        m_lastRow = m_rows.end();
        m_video = copy.m_video;
        m_audio = copy.m_audio;
        m_gops.swap(copy.m_gops);
        m_takenEnd = copy.m_takenEnd;
        m_lateRows.swap(copy.m_lateRows);
    }
    return *this;
}

std::uint64_t Timeline::rowCount() const {
    if (m_rows.empty()) return 0;
    return std::uint64_t{m_rows.rbegin()->first} - m_rows.begin()->first + 1;
}

TimelineRow Timeline::EmptyRow(std::uint64_t index) const {
    TimelineRow row;
    row.start = static_cast<std::uint32_t>(index * m_step);
    return row;
}

TimelineRow Timeline::row(std::uint64_t index) const {
    return rowAt(static_cast<std::uint32_t>(m_rows.begin()->first + index));
}

TimelineRow Timeline::rowAt(std::uint32_t index) const {
    const auto held = m_rows.find(index);
    return held != m_rows.end() ? held->second : EmptyRow(index);
}

TimelineRow& Timeline::RowOf(std::uint32_t timestamp) {
    const std::uint32_t index = timestamp / m_step;
    // Timestamps mostly go forward: the row of the frame before is the likely one.
    if (m_lastRow == m_rows.end() || m_lastRow->first != index) {
        m_lastRow = m_rows.try_emplace(index).first;
        m_lastRow->second.start = index * m_step;
    }
    if (index < m_takenEnd &&
        std::find(m_lateRows.begin(), m_lateRows.end(), index) == m_lateRows.end()) {
        m_lateRows.push_back(index);
    }
    return m_lastRow->second;
}

void Timeline::Interval(Stream& stream, std::uint32_t timestamp,
                        std::optional<std::int64_t>& largest) {
    if (stream.previous) {
        // Modulo 2^32 as the interval charts take it: a wrapped timestamp is a small step.
        const std::int64_t step = static_cast<std::int32_t>(timestamp - *stream.previous);
        largest = largest ? std::max(*largest, step) : step;
    }
    stream.previous = timestamp;
    stream.newest = stream.newest ? std::max(*stream.newest, timestamp) : timestamp;
}

void Timeline::Add(const TimelineFrame& frame) {
    TimelineRow& row = RowOf(frame.timestamp);
    if (row.empty()) {
        row.firstOffset = frame.offset;
        row.firstTag = frame.tag;
    }
    if (!frame.video) {
        row.audioBytes += frame.bytes;
        ++row.audioFrames;
        row.lastAudio = frame.timestamp;
        Interval(m_audio, frame.timestamp, row.maxAudioInterval);
        return;
    }
    AddVideo(frame, row);
}

void Timeline::AddVideo(const TimelineFrame& frame, TimelineRow& row) {
    row.videoBytes += frame.bytes;
    ++row.videoFrames;
    row.lastVideo = frame.timestamp;
    Interval(m_video, frame.timestamp, row.maxVideoInterval);
    switch (frame.picture) {
        case PictureType::I:
            ++row.iFrames;
            row.iBytes += frame.bytes;
            break;
        case PictureType::P:
            ++row.pFrames;
            row.pBytes += frame.bytes;
            break;
        case PictureType::B:
            ++row.bFrames;
            row.bBytes += frame.bytes;
            break;
        case PictureType::Unknown:
            break;
    }
    const auto delta = [&](std::uint32_t from) {
        return std::int64_t{frame.timestamp} - std::int64_t{from};
    };
    if (frame.key) {
        ++row.keyFrames;
        if (!m_gops.empty()) m_gops.back().duration = delta(m_gops.back().timestamp);
        m_gops.push_back({frame.timestamp, 1, 0, frame.offset, frame.tag});
        return;
    }
    // Frames before the first key frame belong to no GOP.
    if (m_gops.empty()) return;
    TimelineGop& gop = m_gops.back();
    ++gop.frames;
    gop.duration = delta(gop.timestamp);
}

std::uint32_t Timeline::settledRowEnd() const {
    std::optional<std::uint32_t> newest;
    for (const Stream* stream : {&m_video, &m_audio}) {
        if (stream->newest) newest = std::max(newest.value_or(0), *stream->newest);
    }
    if (!newest) return 0;
    std::uint32_t bound = *newest;
    for (const Stream* stream : {&m_video, &m_audio}) {
        if (stream->newest && *newest - *stream->newest <= kGoneAfter)
            bound = std::min(bound, *stream->newest);
    }
    // A frame may still come at `bound` itself, in the row that holds it.
    return bound / m_step;
}

std::vector<std::uint32_t> Timeline::TakeLateRows() {
    std::vector<std::uint32_t> rows;
    rows.swap(m_lateRows);
    return rows;
}

}  // namespace engine
