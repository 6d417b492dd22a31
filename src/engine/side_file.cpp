#include "engine/side_file.h"

#include <filesystem>

namespace engine {

SideFile SideFile::create(const std::string& path) {
    SideFile file;
    file.m_file = std::fopen(path.c_str(), "wb");
    if (file.m_file != nullptr) std::setvbuf(file.m_file, nullptr, _IOFBF, 256 * 1024);
    return file;
}

void SideFile::close() {
    if (m_file != nullptr) std::fclose(m_file);
    m_file = nullptr;
}

std::string SideFileBaseName(const std::string& path) {
    std::size_t nameStart = path.rfind('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::size_t flv = path.find(".flv", nameStart);
    if (flv != std::string::npos) return path.substr(0, flv);
    std::filesystem::path p(path);
    if (!p.has_extension()) return path;
    return p.replace_extension().string();
}

}  // namespace engine
