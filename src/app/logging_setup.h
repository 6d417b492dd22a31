#pragma once

#include <string>

namespace framework::configure {
class ConfigStore;
}

namespace app {

// The logger as the program starts it: one daily file stream "vexlor.log" in the data folder
// at level 4, unless the program's own ini file says otherwise.
void configureLogging(framework::configure::ConfigStore& store, const std::string& dataFolder);

}  // namespace app
