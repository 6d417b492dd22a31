/*
 * Writes to standard output, which it neither opens nor closes.
 */
#include "framework/logger/ostd_stream.h"

#include <cstdio>

namespace framework::logger {

void OStdStream::write(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

}  // namespace framework::logger
