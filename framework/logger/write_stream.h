#pragma once
// The output of one log stream. The manager writes each time stamp and each record line as
// one call.

#include <cstdint>

namespace framework::logger {

class IWriteStream {
public:
    virtual ~IWriteStream() = default;
    virtual void write(const char* text) = 0;
    virtual int open(const char* /*path*/, const char* /*mode*/) { return 0; }
    virtual std::int64_t tell() { return 0; }
    // `origin` as for fseek (SEEK_END = 2).
    virtual int seek(std::int64_t /*offset*/, int /*origin*/) { return 0; }
    virtual int flush() { return 0; }

protected:
    IWriteStream() = default;
    IWriteStream(const IWriteStream&) = default;
    IWriteStream& operator=(const IWriteStream&) = default;
};

}  // namespace framework::logger
