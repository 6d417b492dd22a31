/*
 * Writes a file through a memory buffer to a hidden temporary name and renames it at the end. The
 * calls go create, write, finish, commit; commit refuses unless finish succeeded. The first write
 * error stays in m_error, stops later writes and is handed out by finish. Until commit has renamed
 * the file, discard or the destructor removes it.
 */
#include "repair/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace repair {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// Written bytes are handed to the disk in steps of this size while the writing goes on, so
// that the fsync at the end has little left to wait for.
constexpr std::uint64_t kWritebackStep = 8u << 20;
// Temporary names are tried in turn; O_EXCL makes each try safe against another writer.
constexpr int kNameTries = 100;

std::string SystemText(int error) {
    return std::strerror(error);
}

std::string BaseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/a.flv" the slash is at 0 and the substr below would give an empty name.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

OutputFile::~OutputFile() {
    if (!m_committed) discard();
}

bool OutputFile::create(const std::string& finalPath, std::string& error) {
    m_finalPath = finalPath;
    const std::string folder = FolderOf(finalPath);
    const std::string base = BaseOf(finalPath);
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        // The same folder means the same file system, which rename needs. "/v/a.flv" gives
        // "/v/.a.flv.part-123-0" for process 123.
        const std::string candidate = folder + "/." + base + ".part-" + std::to_string(::getpid()) +
                                      "-" + std::to_string(attempt);
        // 0666: the umask takes away what the user does not want, as for any new file.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_tempPath = candidate;
            m_buffer = std::make_unique<std::uint8_t[]>(kBufferSize);
            return true;
        }
        // Only a taken name is worth another try; a missing folder or a denied access would fail
        // for the next name too.
        if (errno != EEXIST) {
            error = finalPath + ": " + SystemText(errno);
            return false;
        }
    }
    error = finalPath + ": no free temporary name beside it";
    return false;
}

bool OutputFile::flush() {
    std::size_t done = 0;
    while (done < m_used) {
        const ssize_t n = ::write(m_fd, m_buffer.get() + done, m_used - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes is reported as a full disk; trying again could loop forever.
        if (n <= 0) {
            m_error = SystemText(n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    m_used = 0;
    // m_written also counts buffered bytes, but the buffer has just been emptied, so here it
    // equals the file's length.
    const auto flushed = static_cast<off_t>(m_written);
    if (flushed - m_writebackFrom >= static_cast<off_t>(kWritebackStep)) {
        // Only a hint: a failure here shows again at the fsync.
        ::sync_file_range(m_fd, m_writebackFrom, flushed - m_writebackFrom, SYNC_FILE_RANGE_WRITE);
        m_writebackFrom = flushed;
    }
    return true;
}

bool OutputFile::write(const void* data, std::size_t size) {
    if (m_fd < 0 || !m_error.empty()) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const std::size_t room = kBufferSize - m_used;
        const std::size_t part = size < room ? size : room;
        std::memcpy(m_buffer.get() + m_used, bytes, part);
        m_used += part;
        bytes += part;
        size -= part;
        m_written += part;
        // Flushing as soon as the buffer is full keeps room above zero at the top of the loop.
        if (m_used == kBufferSize && !flush()) return false;
    }
    return true;
}

bool OutputFile::finish(std::string& error) {
    if (m_fd < 0) {
        error = m_finalPath + ": not open";
        return false;
    }
    if (m_error.empty()) flush();
    if (m_error.empty() && ::fsync(m_fd) != 0) m_error = SystemText(errno);
    // Closed even after an error, so the descriptor does not leak; an earlier error keeps its
    // place.
    if (::close(m_fd) != 0 && m_error.empty()) m_error = SystemText(errno);
    m_fd = -1;
    if (!m_error.empty()) {
        error = m_finalPath + ": " + m_error;
        return false;
    }
    m_finished = true;
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (!m_finished) {
        error = m_finalPath + ": not complete";
        return false;
    }
    if (::rename(m_tempPath.c_str(), m_finalPath.c_str()) != 0) {
        error = m_finalPath + ": " + SystemText(errno);
        return false;
    }
    // Set before the folder is synced: the temporary name is gone from here on, and discard must
    // not unlink it.
    m_committed = true;
    // The rename itself reaches the disk with the folder.
    const int folder = ::open(FolderOf(m_finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void OutputFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty() && !m_committed) ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

}  // namespace repair
