#include "app/data_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace app {

std::string programFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

std::string dataFolderFor(const std::string& programFolder, const char* xdgDataHome,
                          const char* home) {
    std::string own = programFolder + "/Kestova/";
    // The folder itself may not exist yet (the logger creates it); what matters is whether it
    // can be written or created.
    if (access(own.c_str(), W_OK) == 0 || access(programFolder.c_str(), W_OK) == 0) return own;
    if (xdgDataHome && *xdgDataHome == '/') return std::string(xdgDataHome) + "/Tagora/Kestova/";
    if (home && *home) return std::string(home) + "/.local/share/Tagora/Kestova/";
    return own;
}

std::string dataFolder() {
    return dataFolderFor(programFolder(), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace app
