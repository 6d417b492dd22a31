#pragma once
// Starting a child with posix_spawn(3), or fork and exec when it is to end with its parent;
// never through a shell.

#include "framework/process/process_options.h"

#include <boost/system/error_code.hpp>

#include <sys/types.h>

#include <string>

namespace framework::process::detail {

struct SpawnedChild {
    pid_t pid = 0;
    // With ProcessOptions::wait: what the child's ready report said (ready_report.h).
    boost::system::error_code ready;
};

// Starts `program` (looked up in PATH when it holds no '/') with the argument vector `program`,
// options.args. The child gets the standard descriptors of the options (else /dev/null), no
// other descriptor of this process but the report pipe, default signal handling, and this
// process's environment with FRAMEWORK_PROCESS_PARENT_ID (set in this process too, so that
// every later child inherits it) and, with options.wait, FRAMEWORK_PROCESS_WAIT_FILE. With
// options.endWithParent it gets SIGTERM as its parent-death signal.
// The system's error when the child could not be started (ENOENT for a missing program).
boost::system::error_code spawnChild(const std::string& program, const ProcessOptions& options,
                                     SpawnedChild& child);

}  // namespace framework::process::detail
