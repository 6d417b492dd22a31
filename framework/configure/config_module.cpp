#include "framework/configure/config_store.h"

namespace framework::configure {

ConfigModule::ConfigModule(std::string name, ConfigStore& store)
    : name_(std::move(name)), store_(store) {}

void ConfigModule::bind(const std::string& key, std::unique_ptr<ConfigItem> item) {
    if (!item) return;
    auto& slot = items_[key];
    // The earlier binding goes before the new one sees the value, so a component that binds
    // one key twice never has two items pointing at its variables.
    slot.reset();
    slot = std::move(item);
    std::string value;
    if (store_.lookup(name_, key, value) == 0) slot->set(value);
}

void ConfigModule::bind(const std::string& key, std::int32_t& variable) {
    bind(key, ConfigItem::integer(variable));
}

void ConfigModule::bind(const std::string& key, std::uint32_t& variable) {
    bind(key, ConfigItem::unsignedInteger(variable));
}

void ConfigModule::bind(const std::string& key, bool& variable) {
    bind(key, ConfigItem::boolean(variable));
}

void ConfigModule::bind(const std::string& key, std::string& variable) {
    bind(key, ConfigItem::text(variable));
}

}  // namespace framework::configure
