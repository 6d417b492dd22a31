#pragma once
// A new file written safely: the bytes go to a temporary file beside the final name (created
// with O_EXCL, mode 0666 less the umask), which takes the final name only once it is complete
// and on disk (fsync, then rename). A full disk, an error or a killed process never leaves a
// half file under the final name, and an older file there stays as it was until the rename.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace repair {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file beside `finalPath`; false with `error` set when it cannot.
    bool create(const std::string& finalPath, std::string& error);
    // Buffered; the first failure is kept and every later write is refused.
    bool write(const void* data, std::size_t size);
    // Flushes, fsyncs and closes the temporary file; it keeps its temporary name.
    bool finish(std::string& error);
    // Renames the finished temporary file to the final name and syncs the folder.
    bool commit(std::string& error);
    // Removes the temporary file (also done by the destructor unless committed).
    void discard();

    const std::string& finalPath() const { return m_finalPath; }
    const std::string& temporaryPath() const { return m_tempPath; }
    std::uint64_t size() const { return m_written; }

private:
    bool flush();

    std::string m_finalPath;
    std::string m_tempPath;
    int m_fd = -1;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_used = 0;
    std::uint64_t m_written = 0;
    std::int64_t m_writebackFrom = 0;  // where the writeback not yet started begins
    std::string m_error;               // the first failure
    bool m_finished = false;
    bool m_committed = false;
};

// The folder of `path` ("." for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace repair
