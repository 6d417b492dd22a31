#pragma once
// The "STDOUT" stream (also the stream of an empty file setting).

#include "framework/logger/write_stream.h"

namespace framework::logger {

class OStdStream final : public IWriteStream {
public:
    // Flushed at once, so records keep their order with the output of child processes that
    // share standard output.
    void write(const char* text) override;
};

}  // namespace framework::logger
