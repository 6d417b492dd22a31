#pragma once
// One output file beside the analysed input (".264" or ".pcm"). Writes are buffered and their
// failures ignored: a side file that cannot be written never changes the analysis.

#include <cstddef>
#include <cstdio>
#include <string>

namespace engine {

class SideFile {
public:
    SideFile() = default;
    ~SideFile() { close(); }
    SideFile(SideFile&& other) noexcept : m_file(other.m_file) { other.m_file = nullptr; }
    SideFile& operator=(SideFile&& other) noexcept {
        if (this != &other) {
            close();
            m_file = other.m_file;
            other.m_file = nullptr;
        }
        return *this;
    }
    SideFile(const SideFile&) = delete;
    SideFile& operator=(const SideFile&) = delete;

    // Creates `path`, truncating an older file; the result is closed when that fails.
    static SideFile create(const std::string& path);

    bool isOpen() const { return m_file != nullptr; }
    void write(const void* data, std::size_t size) {
        if (m_file != nullptr && size > 0) std::fwrite(data, 1, size, m_file);
    }
    void close();

private:
    std::FILE* m_file = nullptr;
};

// The name both side files are formed from: the path up to the first ".flv" of its file name
// (case-sensitive), else the path without its extension. Directory names are not searched, so
// the side files always land beside the input: "/d/clips.flv.old/a.flv" gives "/d/clips.flv.old/a".
std::string SideFileBaseName(const std::string& path);

}  // namespace engine
