/*
 * Ties changes to the file system to the life of a C++ object, and adds two helpers that carry a
 * whole file to or from a string byte for byte. Where a test uses both guards, the folder guard is
 * declared after the temporary folder: destruction runs in reverse, so the process leaves the
 * folder before it is deleted.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it at the end
// of the test; and a guard that restores the current folder.

#include <boost/filesystem.hpp>

#include <fstream>
#include <iterator>
#include <string>

namespace tagora_test {

class TempFolder {
public:
    TempFolder()
        : m_path(boost::filesystem::temp_directory_path() /
                 boost::filesystem::unique_path("tagora-test-%%%%-%%%%-%%%%")) {
        boost::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing, which would end the program;
        // a failed removal passes silently.
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path() const { return m_path.string(); }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    boost::filesystem::path m_path;
};

class CurrentFolderGuard {
public:
    explicit CurrentFolderGuard(const std::string& folder)
        : m_saved(boost::filesystem::current_path()) {
        boost::filesystem::current_path(folder);
    }
    ~CurrentFolderGuard() {
        boost::system::error_code ec;
        boost::filesystem::current_path(m_saved, ec);
    }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

private:
    boost::filesystem::path m_saved;
};

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tagora_test
