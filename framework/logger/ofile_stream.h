#pragma once
// A log file. The file stays open between writes and every write is flushed at once, so a
// record is on disk when the logging call returns. A file opened for appending ("a") is shared
// with other programs: there a write is flushed once it ends a line, so that a time stamp and
// its record line reach the file in one piece and lines of several programs never interleave.

#include "framework/logger/write_stream.h"

#include <cstdio>
#include <string>

namespace framework::logger {

class OFileStream final : public IWriteStream {
public:
    OFileStream() = default;
    ~OFileStream() override;
    OFileStream(const OFileStream&) = delete;
    OFileStream& operator=(const OFileStream&) = delete;

    // 1 when the file is open, 0 otherwise (also when path or mode is missing). A file opened
    // before is closed first.
    int open(const char* path, const char* mode) override;
    // Drops the text when no file is open.
    void write(const char* text) override;
    // -1 when no file is open.
    std::int64_t tell() override;
    int seek(std::int64_t offset, int origin) override;
    int flush() override;

    bool isOpen() const { return m_file != nullptr; }
    const std::string& path() const { return m_path; }
    const char* mode() const { return m_mode; }

private:
    void close();

    std::string m_path;
    const char* m_mode = nullptr;  // one of the callers' literals
    bool m_wholeLines = false;
    std::FILE* m_file = nullptr;
};

}  // namespace framework::logger
