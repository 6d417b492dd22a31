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

namespace {

// An installed program has its menu entry in the share folder beside its bin folder. It never
// writes beside itself, not even when root could: the package manager owns that folder and
// would leave our files behind on removal.
bool isInstalled(const std::string& programFolder) {
    std::error_code ec;
    return std::filesystem::exists(
        std::filesystem::path(programFolder) / "../share/applications/vexlor.desktop", ec);
}

}  // namespace

std::string dataFolderFor(const std::string& programFolder, const char* xdgDataHome,
                          const char* home) {
    std::string own = programFolder + "/Kestova/";
    // The folder itself may not exist yet (the logger creates it); what matters is whether it
    // can be written or created.
    if (!isInstalled(programFolder) &&
        (access(own.c_str(), W_OK) == 0 || access(programFolder.c_str(), W_OK) == 0)) {
        return own;
    }
    if (xdgDataHome && *xdgDataHome == '/') return std::string(xdgDataHome) + "/Tagora/Kestova/";
    if (home && *home) return std::string(home) + "/.local/share/Tagora/Kestova/";
    return own;
}

std::string dataFolder() {
    return dataFolderFor(programFolder(), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace app
