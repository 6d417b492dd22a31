#pragma once
// What the repair tests ask of a file: the stream check's findings, and the verdicts of
// flvmeta, ffprobe and ffmpeg.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/check/check_finding.h"
#include "engine/check/stream_check.h"
#include "flv_builder.h"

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

// The values of onMetaData as flvmeta --dump --json shows them: numbers, booleans and strings
// as their JSON text, and the two arrays of the index ("times", "filepositions") as lists.
std::map<std::string, std::string> FlvmetaDump(const std::filesystem::path& path);

// The tags of a well-formed file, in order.
struct FileTag {
    std::size_t offset = 0;
    std::uint8_t type = 0;
    std::uint32_t timestamp = 0;
    flvtest::Bytes data;
};
std::vector<FileTag> ReadTags(const flvtest::Bytes& file);
// The first 13 bytes of `file`, then `tags`, each with its PreviousTagSize.
flvtest::Bytes JoinTags(const flvtest::Bytes& file, const std::vector<FileTag>& tags);

// ffmpeg -v error -y ARGS... PATH; a failure fails the test.
std::filesystem::path Ffmpeg(const std::filesystem::path& path,
                             const std::vector<std::string>& args);

}  // namespace repairtest
