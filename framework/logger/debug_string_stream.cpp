/*
 * Passes the text to standard error unchanged, adding no line feed.
 */
#include "framework/logger/debug_string_stream.h"

#include <cstdio>

namespace framework::logger {

void DebugStringStream::write(const char* text) {
    std::fputs(text, stderr);
}

}  // namespace framework::logger
