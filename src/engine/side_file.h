#pragma once
// One output file beside the analysed input (".264" or ".pcm"). Writes are buffered; the first
// step that fails (creating the file, a write, or the close that flushes the rest) is kept with
// its reason, and the file takes no more bytes after it, so that what it holds is at least a
// true beginning of the stream. The analysis itself never depends on its side files.

#include <cstddef>
#include <cstdio>
#include <string>

namespace engine {

// Why a side file is incomplete: which file, and the system's reason.
struct SideFileFailure {
    std::string path;
    std::string reason;
    bool operator==(const SideFileFailure&) const = default;
};

class SideFile {
public:
    SideFile() = default;
    ~SideFile() { close(); }
    SideFile(SideFile&& other) noexcept;
    SideFile& operator=(SideFile&& other) noexcept;
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;

    // Creates `path`, truncating an older file; when that fails the result is closed and
    // failed().
    static SideFile create(const std::string& path);
    // A side file that is refused before it is created, with the reason.
    static SideFile refused(const std::string& path, std::string reason);

    bool isOpen() const { return m_file != nullptr; }
    void write(const void* data, std::size_t size) {
        if (m_file != nullptr && size > 0 && std::fwrite(data, 1, size, m_file) != size) {
            fail(LastError());
        }
    }
    // Flushes and closes; a failure to flush the last bytes counts like a failed write.
    void close();

    // Whether the file was asked for and did not receive everything: not created, or a write
    // or the close failed.
    bool failed() const { return !m_reason.empty(); }
    SideFileFailure failure() const { return {m_path, m_reason}; }

private:
    static int LastError();
    // Keeps the first reason, and closes the file so that nothing follows the missing bytes.
    void fail(int error);

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_reason;
};

// The name both side files are formed from: the path up to the first ".flv" of its file name
// (case-sensitive), else the path without its extension. Directory names are not searched, so
// the side files always land beside the input: "/d/clips.flv.old/a.flv" gives "/d/clips.flv.old/a".
std::string SideFileBaseName(const std::string& path);

}  // namespace engine
