#pragma once
// The "DBGVIEW" stream. Linux has no debugger output channel, so the text goes to standard
// error, which a debugger or a terminal shows without buffering.

#include "framework/logger/write_stream.h"

namespace framework::logger {

class DebugStringStream final : public IWriteStream {
public:
    void write(const char* text) override;
};

}  // namespace framework::logger
