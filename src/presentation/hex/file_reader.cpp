#include "presentation/hex/file_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/flv_input.h"

namespace presentation {

FileReader::~FileReader() {
    if (m_fd >= 0) ::close(m_fd);
}

FileReader::FileReader(FileReader&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_sizeAtOpen(other.m_sizeAtOpen) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_sizeAtOpen = other.m_sizeAtOpen;
    }
    return *this;
}

int FileReader::open(const std::string& path) {
    struct stat st {};
    int error = 0;
    const int fd = engine::OpenRegularFile(path, st, error);
    if (fd < 0) return error;
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
    m_sizeAtOpen = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

FileReader::Read FileReader::readAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    Read read;
    if (m_fd < 0) {
        read.error = EBADF;
        return read;
    }
    while (read.count < out.size()) {
        const ssize_t got = ::pread(m_fd, out.data() + read.count, out.size() - read.count,
                                    static_cast<off_t>(offset + read.count));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            read.error = errno;
            break;
        }
        if (got == 0) break;
        read.count += static_cast<std::size_t>(got);
    }
    return read;
}

}  // namespace presentation
