#pragma once
// The analysed file opened a second time, for its bytes at given offsets: the hex store's cache
// fills its chunks through it, and vexlor-cli's hex output reads through it too. Only a regular
// file is opened (anything else would hand out other bytes than the analysis saw, and a FIFO
// could keep the reader waiting for a writer). Reads are positioned (pread), so any number of
// threads read one FileReader at once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace presentation {

class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // 0 when `path` is open; otherwise errno: EISDIR for a folder, EINVAL for a path that is not
    // a regular file (engine::OpenRegularFile).
    int open(const std::string& path);
    bool isOpen() const { return m_fd >= 0; }
    // The size of the file when it was opened; it may have changed since.
    std::uint64_t sizeAtOpen() const { return m_sizeAtOpen; }

    struct Read {
        std::size_t count = 0;  // bytes put into `out`
        int error = 0;          // errno of a read that failed; 0 when count is short at the end
    };
    // Fills `out` with the bytes from `offset`, as far as the file now reaches.
    Read readAt(std::uint64_t offset, std::span<std::uint8_t> out) const;

private:
    int m_fd = -1;
    std::uint64_t m_sizeAtOpen = 0;
};

}  // namespace presentation
