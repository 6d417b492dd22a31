#include "engine/flv_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/read_at.h"

namespace engine {

std::string_view FileKindName(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

int OpenRegularFile(const std::string& path, struct stat& st, int& error) {
    const auto refuse = [&error](int reason) {
        error = reason;
        return -1;
    };
    // Looked at before it is opened, so that a device is not even opened; O_NONBLOCK then keeps
    // a path that became a FIFO meanwhile from waiting for a writer.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return refuse(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return refuse(errno);
    // The reason is passed by value, so errno is captured before ::close can overwrite it.
    const auto closeAndRefuse = [&](int reason) {
        ::close(fd);
        return refuse(reason);
    };
    // Checked again on the descriptor, because the path may have been replaced between the stat
    // and the open.
    if (::fstat(fd, &st) != 0) return closeAndRefuse(errno);
    if (!S_ISREG(st.st_mode)) return closeAndRefuse(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // The flag served only the open; with it cleared, later reads block as usual.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return closeAndRefuse(errno);
    return fd;
}

bool FlvInput::open(const std::string& path, bool regularFileOnly) {
    close();
    m_openError = 0;
    m_refusedKind = 0;
    struct stat st {};
    int fd = -1;
    if (regularFileOnly) {
        fd = OpenRegularFile(path, st, m_openError);
        if (fd < 0) {
            if (m_openError == EINVAL) m_refusedKind = st.st_mode;
            return false;
        }
    } else {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            // st starts zeroed, so a failed fstat doesn't look like a folder and errno is
            // reported; it is read before the close below.
            m_openError = fd >= 0 && S_ISDIR(st.st_mode) ? EISDIR : errno;
            if (fd >= 0) ::close(fd);
            return false;
        }
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    // -1 marks input without a usable size, which refreshSize then leaves alone.
    m_fileSize = S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : -1;
    m_buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kRefill);
    m_capacity = kRefill;
    m_head = m_tail = 0;
    m_bufferOffset = 0;
    m_atEnd = false;
    return true;
}

std::string FlvInput::openErrorText() const {
    if (m_refusedKind != 0) {
        return "it is " + std::string(FileKindName(m_refusedKind)) + ", not a regular file";
    }
    if (m_openError == EISDIR) return "it is a folder";
    return std::generic_category().message(m_openError);
}

// Safe to repeat, as m_fd becomes -1. Pointers handed out by earlier reads die with the buffer.
void FlvInput::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_buffer.reset();
    m_capacity = 0;
    m_head = m_tail = 0;
}

// Indices stay valid because bytes keep their positions, but pointers into the old buffer do not.
void FlvInput::reserve(std::size_t size) {
    if (size <= m_capacity) return;
    auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    std::memcpy(grown.get(), m_buffer.get(), m_tail);
    m_buffer = std::move(grown);
    m_capacity = size;
}

bool FlvInput::isSameFile(const std::string& path) const {
    struct stat st {};
    if (m_fd < 0 || ::stat(path.c_str(), &st) != 0) return false;
    return st.st_dev == m_device && st.st_ino == m_inode;
}

std::size_t FlvInput::readAt(std::int64_t offset, std::uint8_t* out, std::size_t count) const {
    return ReadAt(m_fd, offset, out, count);
}

void FlvInput::refreshSize() {
    struct stat st {};
    if (m_fd < 0 || m_fileSize < 0 || ::fstat(m_fd, &st) != 0) return;
    m_fileSize = static_cast<std::int64_t>(st.st_size);
    // Bytes read ahead that the file no longer holds (cut by its writer) are not read again.
    const std::int64_t buffered = m_bufferOffset + static_cast<std::int64_t>(m_tail);
    if (buffered > m_fileSize) {
        m_tail = m_fileSize > position() ? static_cast<std::size_t>(m_fileSize - m_bufferOffset)
                                         : m_head;
    }
}

bool FlvInput::peek(std::size_t count, std::uint8_t* out) const {
    if (m_fd < 0 || m_atEnd) return false;
    if (m_tail - m_head >= count) {
        std::memcpy(out, m_buffer.get() + m_head, count);
        return true;
    }
    // Partly buffered bytes are not combined: with 5 unread and 11 wanted, all 11 are read again
    // from position().
    return readAt(position(), out, count) == count;
}

bool FlvInput::seek(std::int64_t offset) {
    // lseek comes before any state changes, so a failure leaves the buffered bytes readable.
    if (m_fd < 0 || offset < 0 || ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        return false;
    }
    m_head = m_tail = 0;
    m_bufferOffset = offset;
    m_atEnd = false;
    return true;
}

// Loops only to retry an interrupted read. The caller must have reserved at least `limit` bytes.
std::size_t FlvInput::fill(std::size_t limit) {
    // One read: a pipe or a growing file may hand out less than asked, and the caller asks
    // again only for what it still lacks.
    while (m_tail < limit) {
        ssize_t got = ::read(m_fd, m_buffer.get() + m_tail, limit - m_tail);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return 0;
        m_tail += static_cast<std::size_t>(got);
        return static_cast<std::size_t>(got);
    }
    return 0;
}

void FlvInput::hitEnd() {
    m_head = m_tail;
    m_atEnd = true;
}

// For example, with m_head 131000, m_tail 131072 and count 100, the 72 unread bytes move to the
// front, m_bufferOffset grows by 131000, and filling goes on until m_tail reaches at least 100.
const std::uint8_t* FlvInput::refillAndRead(std::size_t count, std::size_t& got) {
    got = 0;
    if (m_fd < 0 || m_atEnd) return nullptr;
    if (count > kMaxRead) {
        hitEnd();
        return nullptr;
    }
    if (m_tail - m_head < count) {
        // Move the unread rest to the front so that the resident part of the buffer stays at
        // the largest single read plus one refill.
        std::size_t rest = m_tail - m_head;
        if (m_head > 0) {
            std::memmove(m_buffer.get(), m_buffer.get() + m_head, rest);
            m_bufferOffset += static_cast<std::int64_t>(m_head);
            m_head = 0;
            m_tail = rest;
        }
        // Never below count, since count is at most kMaxRead; otherwise the loop below could not
        // finish.
        std::size_t limit = std::min(kCapacity, std::max(count, kRefill));
        reserve(limit);
        while (m_tail < count) {
            if (fill(limit) == 0) {
                // m_head is 0 here, so m_tail is exactly the number of bytes left. A read error
                // ends the input the same way.
                got = m_tail;
                m_head = m_tail;
                m_atEnd = true;
                return m_buffer.get();
            }
        }
    }
    const std::uint8_t* bytes = m_buffer.get() + m_head;
    m_head += count;
    got = count;
    return bytes;
}

}  // namespace engine
