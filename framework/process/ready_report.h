#pragma once
// The start-up handshake with children built on this library.
//
// Every child gets FRAMEWORK_PROCESS_PARENT_ID, the number text (number_text.h) of its parent's
// process id. A child started with ProcessOptions::wait also gets FRAMEWORK_PROCESS_WAIT_FILE,
// the number text of an inherited descriptor: the write end of a pipe whose read end the
// parent holds. The child writes exactly one report into it, "<category name>:<number text of
// the value>", for example "logic:" for ok of the "logic" category, and closes it.

#include <boost/system/error_code.hpp>

#include <cstddef>
#include <string_view>

namespace framework::process {

inline constexpr const char kParentIdVariable[] = "FRAMEWORK_PROCESS_PARENT_ID";
inline constexpr const char kWaitFileVariable[] = "FRAMEWORK_PROCESS_WAIT_FILE";

// The descriptor the report pipe has in the child.
inline constexpr int kWaitFileDescriptor = 3;
// A report is read with one read of at most this many bytes.
inline constexpr std::size_t kReadyReportMax = 64;
// How long the parent waits for a report before giving up with time_out of "logic".
inline constexpr int kReadyWaitMs = 5000;

// The error code a report carries: the category named before the first ':' (the generic one
// for an unknown name) with the value after it; not_alive of "process" without a ':'.
boost::system::error_code parse_ready_report(std::string_view report);

// Waits up to `timeoutMs` for the report on `fd` and reads it. A child that ends without
// writing closes the pipe, which reads as an empty report (not_alive). time_out of "logic"
// when nothing came in time; the system's error when the wait or the read fails.
boost::system::error_code read_ready_report(int fd, int timeoutMs);

}  // namespace framework::process
