#pragma once
// What the repair tests ask of a file: the stream check's findings, and the verdicts of
// flvmeta, ffprobe and ffmpeg.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/check_finding.h"
#include "engine/stream_check.h"

namespace repairtest {

struct CheckedFile {
    std::vector<engine::CheckFinding> findings;
    std::size_t errors = 0;
};
CheckedFile CheckFile(const std::filesystem::path& path, engine::CheckOptions options = {});
std::string Describe(const std::vector<engine::CheckFinding>& findings);
bool HasCode(const std::vector<engine::CheckFinding>& findings, std::string_view code);

// The number flvmeta --check gives in its "N error(s)" line, -1 when it gave none.
int FlvmetaErrors(const std::filesystem::path& path, std::string* output = nullptr);
// ffprobe reads the file's streams and its FLV demuxer reports nothing.
bool FfprobeReads(const std::filesystem::path& path, std::string* why = nullptr);
// The decoded frames, as ffmpeg -f framemd5 gives them (the lines after its comments).
std::vector<std::string> FrameMd5(const std::filesystem::path& path);

}  // namespace repairtest
