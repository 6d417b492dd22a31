#pragma once
// The side files of an analysis as one observer of its walk, a peer of the check and the repair:
// the AVC video as an Annex B stream (".264") and the raw AAC frames (".pcm"). As FFmpeg keeps
// its AVCC to Annex B conversion in a bitstream filter outside its FLV demuxer, the writer knows
// only the tags it is shown, and the tag readers know nothing of it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/side_file.h"
#include "engine/tag_observer.h"

namespace engine {

class SideFileWriter final : public TagObserver {
public:
    // Takes the side files of the next walk; a closed SideFile is one not asked for.
    void Begin(SideFile video, SideFile audio);
    // Closes both, in the order video, audio; each that could not be completed is logged and
    // kept in failures().
    void End();
    // Forgets the files and everything the last walk left (failures, the NAL length size).
    void Reset();

    bool writing() const { return m_video.isOpen() || m_audio.isOpen(); }
    const std::vector<SideFileFailure>& failures() const { return m_failures; }
    // The bytes of each NAL unit's length, from the last AVC sequence header written.
    int nalLengthSize() const { return m_nalLengthSize; }

    void OnFileHeader(const std::uint8_t*, std::size_t) override {}
    void OnTag(const ObservedTag& tag) override;
    void OnTagFault(std::int64_t, const std::uint8_t*, TagFault, std::int64_t) override {}
    void OnTrailingBytes(std::int64_t, std::size_t) override {}
    void OnSkipped(std::int64_t, std::int64_t, bool) override {}
    void OnWalkEnd(WalkEnd, std::int64_t) override {}

private:
    void WriteAudio(const ObservedTag& tag);
    void WriteVideo(const ObservedTag& tag);
    void WriteConfiguration(const std::uint8_t* data, std::size_t length);
    void WriteNalUnits(const std::uint8_t* data, std::size_t length);
    void WriteNalUnit(const std::uint8_t* unit, std::size_t length);
    void Close(SideFile& file);

    SideFile m_video;  // ".264"
    SideFile m_audio;  // ".pcm"
    int m_nalLengthSize = 4;
    std::vector<SideFileFailure> m_failures;
};

}  // namespace engine
