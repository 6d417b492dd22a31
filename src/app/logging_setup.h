#pragma once

#include <string>

namespace framework::configure {
class ConfigStore;
}

namespace app {

// How a start-up treats the "vexlor.log" of earlier runs.
enum class LogStart {
    // The window: the earlier log goes to "log_bak" under a stamped name and a new one begins.
    Rotate,
    // vexlor-cli, which scripts run thousands of times, many at once: every run appends whole
    // lines to the one log; the window's start-ups and the daily roll still rotate it.
    Append,
};

// The logger as the program starts it: one daily file stream "vexlor.log" in the data folder
// at level 4, unless the program's own ini file says otherwise.
void configureLogging(framework::configure::ConfigStore& store, const std::string& dataFolder,
                      LogStart start = LogStart::Rotate);

}  // namespace app
