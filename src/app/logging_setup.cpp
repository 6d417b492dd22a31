#include "app/logging_setup.h"

#include "framework/configure/config_store.h"
#include "framework/logger/log_manager.h"

namespace app {

void configureLogging(framework::configure::ConfigStore& store, const std::string& dataFolder) {
    store.addDefault("Logger.stream_count=1");
    store.addDefault("LogStream0.file=" + dataFolder + "vexlor.log");
    store.addDefault("LogStream0.level=4");
    store.addDefault("LogStream0.daily=1");
    framework::logger::LogManager::instance().loadConfig(store);
}

}  // namespace app
