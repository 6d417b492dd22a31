#pragma once
// The engine's named logger "flvparse", obtained once on first use and kept for the run.

#include "framework/logger/log_manager.h"

namespace engine {

framework::logger::NamedLogger* FlvParseLog();

// The record group of one parse operation.
class ParseScope {
public:
    // The manager is looked up once: a scope opens twice for every tag.
    ParseScope() : m_scope(Manager()) {}

private:
    static framework::logger::LogManager& Manager() {
        static framework::logger::LogManager& manager = framework::logger::LogManager::instance();
        return manager;
    }

    framework::logger::LogScope m_scope;
};

}  // namespace engine
