#pragma once
// One run of vexlor-cli after its command line has been read: the start-up of the window
// (language, data folder, logger), then the Start command and the report asked for.

#include "cli/cli_options.h"

namespace cli {

inline constexpr const char* kWriteFailed = "vexlor-cli: writing the standard output failed\n";

// Returns the exit status. `outputClosed`: the program started with its standard output closed
// (it now leads to /dev/null), so no report can reach anyone; the run counts as one whose
// writing failed.
int Run(const CliOptions& options, bool outputClosed = false);

}  // namespace cli
