#pragma once
// Shared pieces of the engine tests: temp folders, a listener that records, the log lines the
// engine wrote, and a one-call analysis of bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/flv_parser.h"
#include "engine/tag_listener.h"
#include "flv_builder.h"

namespace flvtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

struct TagReport {
    int tagType;
    int dataSize;
    std::uint32_t timestamp;
    int streamId;
    std::uint8_t firstByte;
    std::string fourCc = {};
    bool operator==(const TagReport&) const = default;
};

class RecordingListener : public engine::TagListener {
public:
    bool OnFlvTag(int tagType, int dataSize, std::uint32_t timestamp, int streamId,
                  std::uint8_t firstByte, std::string_view fourCc) override {
        tags.push_back({tagType, dataSize, timestamp, streamId, firstByte, std::string(fourCc)});
        return true;
    }
    void OnFlvMessage(std::string_view text) override { messages.emplace_back(text); }

    std::vector<TagReport> tags;
    std::vector<std::string> messages;
};

// The lines the process's logger writes from construction on. The first capture attaches a
// file stream at level 6 to the process's LogManager.
class LogCapture {
public:
    LogCapture();
    // Record lines ("[ERROR] [flvparse] ...") written since construction, time stamps removed.
    std::vector<std::string> lines() const;
    bool contains(const std::string& line) const;

private:
    std::uintmax_t m_start = 0;
};

struct Analysis {
    RecordingListener listener;
    std::vector<std::string> log;
};

// Writes `bytes` to `path` and analyses it with `parser`.
Analysis Analyse(engine::FlvParser& parser, const std::string& path, const Bytes& bytes,
                 engine::ParseOptions options = {});

std::vector<engine::FlvSegPos> Segments(const engine::FlvParser& parser);
std::vector<std::uint32_t> VideoTimestamps(const engine::FlvParser& parser);
std::vector<std::uint32_t> AudioTimestamps(const engine::FlvParser& parser);

}  // namespace flvtest
