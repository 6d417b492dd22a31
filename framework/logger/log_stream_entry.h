#pragma once
// One configured output of the logging manager: its settings and its stream.

#include "framework/logger/write_stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace framework::logger {

struct LogStreamEntry {
    std::string file;         // "", "STDOUT", "DBGVIEW" or a file path ("$LOG" expanded at attach)
    std::uint32_t level = 6;  // highest effective level written
    bool color = false;
    bool append = false;
    bool daily = false;
    bool roll = false;  // kept for the settings file; no rolling by size
    bool nbak = false;
    std::uint32_t size = 0;  // kept for the settings file; no rolling by size
    std::uint32_t lastStampGroup = 0;
    std::unique_ptr<IWriteStream> stream;
};

}  // namespace framework::logger
