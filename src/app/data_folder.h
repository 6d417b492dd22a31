#pragma once
// Where the program keeps its files: the log and the capture output.

#include <string>

namespace app {

// The folder of the running executable, without a trailing separator.
std::string programFolder();

// The program folder followed by "/Kestova/". For an installed program (its folder has
// ../share/applications/vexlor.desktop beside it) or when the program folder cannot be written,
// $XDG_DATA_HOME/Tagora/Kestova/, else ~/.local/share/Tagora/Kestova/.
std::string dataFolder();

// The same choice for a given program folder and environment (tests).
std::string dataFolderFor(const std::string& programFolder, const char* xdgDataHome,
                          const char* home);

}  // namespace app
