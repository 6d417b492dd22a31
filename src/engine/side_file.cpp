/*
 * Wraps one C stream as a move-only output whose first failure is kept as text. Creation opens the
 * stream and sets its buffer; fail() and close() both leave m_file null, which is what stops later
 * writes. SideFileBaseName works on the path string alone.
 */
#include "engine/side_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace engine {

SideFile::SideFile(SideFile&& other) noexcept
    : m_file(std::exchange(other.m_file, nullptr)),
      m_path(std::move(other.m_path)),
      m_reason(std::move(other.m_reason)) {}

SideFile& SideFile::operator=(SideFile&& other) noexcept {
    if (this != &other) {
        // This object's own stream must be closed before its handle is overwritten, or it would
        // leak with its last bytes unflushed.
        close();
        m_file = std::exchange(other.m_file, nullptr);
        m_path = std::move(other.m_path);
        m_reason = std::move(other.m_reason);
    }
    return *this;
}

SideFile SideFile::create(const std::string& path) {
    SideFile file;
    file.m_path = path;
    file.m_file = std::fopen(path.c_str(), "wb");
    if (file.m_file == nullptr) {
        file.fail(LastError());
    } else {
        // setvbuf is only valid before the first read or write on the stream.
        std::setvbuf(file.m_file, nullptr, _IOFBF, 256 * 1024);
    }
    return file;
}

SideFile SideFile::refused(const std::string& path, std::string reason) {
    SideFile file;
    file.m_path = path;
    file.m_reason = std::move(reason);
    return file;
}

int SideFile::LastError() {
    // Some failures (a stream error without a system error) leave errno at 0.
    return errno != 0 ? errno : EIO;
}

void SideFile::fail(int error) {
    if (m_reason.empty()) m_reason = std::generic_category().message(error);
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void SideFile::close() {
    if (m_file == nullptr) return;
    // The handle is detached first, so that fail() finds null and doesn't call fclose on it a
    // second time.
    std::FILE* file = std::exchange(m_file, nullptr);
    // Cleared so that a stale error from an earlier call isn't reported for this one.
    errno = 0;
    if (std::fclose(file) != 0) fail(LastError());
}

std::string SideFileBaseName(const std::string& path) {
    std::size_t nameStart = path.rfind('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::size_t flv = path.find(".flv", nameStart);
    if (flv != std::string::npos) return path.substr(0, flv);
    std::filesystem::path p(path);
    // Reached without ".flv" in the name: "/d/a.bin" gives "/d/a", "/d/a" stays as it is.
    if (!p.has_extension()) return path;
    return p.replace_extension().string();
}

}  // namespace engine
