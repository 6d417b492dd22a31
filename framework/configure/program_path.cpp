#include "framework/configure/config_store.h"

#include <unistd.h>
#include <climits>

namespace framework::configure {

std::string ConfigStore::iniPathFor(std::string programPath) {
    const auto slash = programPath.rfind('/');
    const auto nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = programPath.rfind('.');
    if (dot != std::string::npos && dot >= nameStart) programPath.erase(dot);
    return programPath + ".ini";
}

std::string ConfigStore::programIniPath() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A failed or cut-off read would name some other file; the program then has no ini file.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    return iniPathFor(std::string(buffer, static_cast<std::size_t>(length)));
}

}  // namespace framework::configure
