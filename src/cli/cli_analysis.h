#pragma once
// The analysis of vexlor-cli, as the window's Start runs it: the tag list as text or JSON, or
// the bytes of a row or of the whole file as the hex panel shows them; of a file, or of the
// recording of a capture.

#include "cli/cli_options.h"

namespace cli {

// Returns the exit status; `outputClosed` as for Run.
int RunAnalysis(const CliOptions& options, bool outputClosed);

}  // namespace cli
