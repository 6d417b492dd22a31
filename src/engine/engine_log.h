#pragma once
// The engine's named logger "flvparse", obtained once on first use and kept for the run.

#include "framework/logger/log_manager.h"

namespace engine {

framework::logger::NamedLogger* FlvParseLog();

// The record group of one parse operation.
class ParseScope {
public:
    ParseScope() : m_scope(framework::logger::LogManager::instance()) {}

private:
    framework::logger::LogScope m_scope;
};

}  // namespace engine
