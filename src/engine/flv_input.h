#pragma once
// Sequential reading of the analysed file: one read buffer, refilled by plain reads from the
// current offset, never a seek. A read that comes up short consumes what was there and puts
// the input at its end; every later read fails too.
//
// The buffer starts at one refill and grows to the largest read asked of it (at most the
// largest tag data, DataSize being a 24-bit field, plus one refill); only the bytes actually
// read into it become resident, so a tag that claims 16 MB in a file that ends early costs only
// the bytes that exist.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// What kind of file `mode` (st_mode) names, for messages: "a FIFO", "a character device", ...
std::string_view FileKindName(mode_t mode);

// Opens `path` for reading only if it is a regular file, never waiting on the way: a device is
// not even opened, and a path that became a FIFO meanwhile is opened without waiting for a
// writer, then refused. Returns the descriptor, reading as usual, with `st` filled in; or -1
// with `error` set (errno, EISDIR for a folder, EINVAL for another kind of file, whose type is
// then in st.st_mode).
int OpenRegularFile(const std::string& path, struct stat& st, int& error);

class FlvInput {
public:
    FlvInput() = default;
    ~FlvInput() { close(); }
    FlvInput(const FlvInput&) = delete;
    FlvInput& operator=(const FlvInput&) = delete;

    // Opens `path` for reading; false when it cannot be opened or is a directory, and with
    // `regularFileOnly` when it is not a regular file, which is then never opened in a way that
    // waits (a FIFO without a writer). openError() and openErrorText() tell why.
    bool open(const std::string& path, bool regularFileOnly = false);
    // The errno of the last open that failed (EISDIR for a directory, EINVAL for a path refused
    // as not a regular file); 0 after one that worked.
    int openError() const { return m_openError; }
    // The same for a person: the system's text, or what kind of file was refused.
    std::string openErrorText() const;
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // The next `count` bytes (at most kMaxRead), contiguous and valid until the next call;
    // `got` is how many there were. got < count means the input has come to its end.
    const std::uint8_t* readUpTo(std::size_t count, std::size_t& got) {
        if (m_tail - m_head >= count && !m_atEnd) {
            const std::uint8_t* bytes = m_buffer.get() + m_head;
            m_head += count;
            got = count;
            return bytes;
        }
        return refillAndRead(count, got);
    }

    // The next `count` bytes, or nullptr when fewer remain.
    const std::uint8_t* read(std::size_t count) {
        std::size_t got = 0;
        const std::uint8_t* bytes = readUpTo(count, got);
        return got == count ? bytes : nullptr;
    }

    // File offset of the next byte to be read.
    std::int64_t position() const { return m_bufferOffset + static_cast<std::int64_t>(m_head); }
    // True once a read came up short.
    bool atEnd() const { return m_atEnd; }

    // Whether `path` names the open file itself (through any link).
    bool isSameFile(const std::string& path) const;

    // The size of a regular file as it was when opened (or at the last refreshSize); -1 for
    // anything else (a pipe).
    std::int64_t fileSize() const { return m_fileSize; }
    // Takes the size of a regular file that is still being written anew; nothing for a pipe.
    // Bytes read ahead beyond a size that shrank are dropped, so they are read from the file.
    void refreshSize();
    // Copies the next `count` bytes to `out` without reading them; false when fewer than that
    // are in the file now. Reading them later gives the same bytes, as long as the file only
    // grows.
    bool peek(std::size_t count, std::uint8_t* out) const;

    // Up to `count` bytes at `offset`, apart from the sequential reading: how many were read.
    std::size_t readAt(std::int64_t offset, std::uint8_t* out, std::size_t count) const;
    // Goes on reading from `offset`, also after the input had come to its end; false for an
    // input that cannot seek (a pipe), which is then left as it was.
    bool seek(std::int64_t offset);

    // The largest tag data (DataSize is 24 bits) with the PreviousTagSize after it.
    static constexpr std::size_t kMaxRead = 0xFFFFFF + 4;

private:
    const std::uint8_t* refillAndRead(std::size_t count, std::size_t& got);
    static constexpr std::size_t kRefill = 128 * 1024;
    static constexpr std::size_t kCapacity = kMaxRead + kRefill;

    // Grows the buffer to hold `size` bytes, keeping its first m_tail bytes.
    void reserve(std::size_t size);

    // One read into the buffer at m_tail, up to `limit`; returns the bytes read, 0 at the end
    // of the input or on an error.
    std::size_t fill(std::size_t limit);
    void hitEnd();

    int m_fd = -1;
    int m_openError = 0;
    mode_t m_refusedKind = 0;  // the file type of a path refused as not a regular file
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::int64_t m_fileSize = -1;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_head = 0;
    std::size_t m_tail = 0;
    std::int64_t m_bufferOffset = 0;  // file offset of m_buffer[0]
    bool m_atEnd = false;
};

}  // namespace engine
