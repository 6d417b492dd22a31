#pragma once
// librtmp's diagnostics (its AMF decoder's among them) go to standard error, only at its levels
// CRIT and ERROR, as "YYYY/MM/DD hh:mm:ss[LEVEL]: message". They never reach the logger.

#include <cstdarg>
#include <cstddef>
#include <ctime>
#include <string>

namespace engine {

// Installs the hook once per process; later calls do nothing.
void InstallRtmpLogHook();

// Writes `message` as the hook writes a librtmp record of level ERROR. Used for the messages
// librtmp would give for a script body that is not handed to it (see amf_guard.h).
void WriteRtmpError(const char* message);

// The line the hook writes for one librtmp record, or an empty text when the record is
// dropped (levels above ERROR, or a message that contains "no-name"). The message is cut to
// 2047 characters.
std::string FormatRtmpLogLine(int level, const std::tm& localTime, const char* format,
                              va_list args);

}  // namespace engine
