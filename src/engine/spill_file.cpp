#include "engine/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/read_at.h"

namespace engine {

SpillFile::SpillFile(SpillFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

SpillFile& SpillFile::operator=(SpillFile&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool SpillFile::open() {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A file system without unnamed files: a named one, unlinked at once.
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        std::string path = folder + "/vexlor-spill-XXXXXX";
        m_fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (m_fd >= 0) ::unlink(path.c_str());
    }
    return m_fd >= 0;
}

bool SpillFile::write(const void* data, std::size_t size, std::uint64_t offset) {
    if (m_fd < 0 && !open()) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::pwrite(m_fd, bytes, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool SpillFile::read(void* data, std::size_t size, std::uint64_t offset) const {
    return m_fd >= 0 && ReadAt(m_fd, static_cast<std::int64_t>(offset), data, size) == size;
}

void SpillFile::close() {
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
}

}  // namespace engine
