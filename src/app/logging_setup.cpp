#include "app/logging_setup.h"

#include <filesystem>
#include <system_error>

#include "framework/configure/config_store.h"
#include "framework/logger/log_manager.h"

namespace app {

void configureLogging(framework::configure::ConfigStore& store, const std::string& dataFolder,
                      LogStart start) {
    store.addDefault("Logger.stream_count=1");
    store.addDefault("LogStream0.file=" + dataFolder + "vexlor.log");
    store.addDefault("LogStream0.level=4");
    store.addDefault("LogStream0.daily=1");
    if (start == LogStart::Append) {
        store.addDefault("LogStream0.append=1");
        // Appending opens the file where it is; only a backup would have made its folder.
        std::error_code ec;
        std::filesystem::create_directories(dataFolder, ec);
    }
    framework::logger::LogManager::instance().loadConfig(store);
}

}  // namespace app
