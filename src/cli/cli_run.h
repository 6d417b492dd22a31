#pragma once
// One run of vexlor-cli after its command line has been read: the start-up of the window
// (language, data folder, logger), then the Start command and the report asked for.

#include "cli/cli_options.h"

namespace cli {

// Returns the exit status. `outputClosed`: the program started with its standard output closed
// (it now leads to /dev/null), so no report can reach anyone; the run counts as one whose
// writing failed.
int Run(const CliOptions& options, bool outputClosed = false);

// After the start-up: the report of options.file alone, or of each of options.files in turn,
// each after a line naming it in the text form and as one JSON object a line with --json;
// the status is the worst of theirs.
int RunFile(const CliOptions& options, bool outputClosed);
int RunEachFile(const CliOptions& options, bool outputClosed);

}  // namespace cli
