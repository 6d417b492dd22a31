/*
 * Keeps two layers of settings, one read from the ini file during construction and one filled by
 * addDefault, and answers lookups from them. Modules call lookup while they bind a key, so a
 * default added after that does not reach the bound variable.
 */
#include "framework/configure/config_store.h"

#include "framework/configure/ini_reader.h"

#include <fstream>

namespace framework::configure {

ConfigStore::ConfigStore() : ConfigStore(programIniPath()) {}

ConfigStore::ConfigStore(const std::string& path) : path_(path) {
    readFile();
}

ConfigStore::~ConfigStore() {
    // Whoever kept a module of this store learns first that it is going.
    lifetime_.reset();
}

void ConfigStore::readFile() {
    if (path_.empty()) return;
    std::ifstream in(path_);
    if (!in) return;
    readIni(in, fileLayer_);
}

int ConfigStore::addDefault(const std::string& line) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) return 1;
    const auto dot = line.find('.');
    if (dot == std::string::npos || dot > eq) return 2;
    // "Logger.max_level=5" gives section "Logger", key "max_level" and value "5". Nothing is
    // trimmed here, and a later line for the same key overwrites the earlier one.
    defaultLayer_[line.substr(0, dot)][line.substr(dot + 1, eq - dot - 1)] = line.substr(eq + 1);
    return 0;
}

ConfigModule& ConfigStore::module(const std::string& name) {
    auto& slot = modules_[name];
    if (!slot) slot = std::make_unique<ConfigModule>(name, *this);
    return *slot;
}

int ConfigStore::lookup(const std::string& section, const std::string& key,
                        std::string& value) const {
    for (const Layer* layer : {&fileLayer_, &defaultLayer_}) {
        const auto s = layer->find(section);
        if (s == layer->end()) continue;
        const auto k = s->second.find(key);
        if (k == s->second.end()) continue;
        value = k->second;
        return 0;
    }
    return 1;
}

}  // namespace framework::configure
