#pragma once
// One run of vexlor-cli after its command line has been read: the start-up of the window
// (language, data folder, logger), then the Start command and the report asked for.

#include "cli/cli_options.h"

namespace cli {

// Returns the exit status.
int Run(const CliOptions& options);

}  // namespace cli
