#pragma once
// vexlor-cli --follow: the analysis of a file that is still being written, like tail -f. Rows
// (or, with --json, one JSON object a line: tags and findings, then the statistics; with
// --check only the findings) are written as the walk reaches them, and each batch is flushed.

#include "cli/cli_options.h"

namespace cli {

// Follows FILE until a SIGINT, SIGTERM or SIGHUP, --idle seconds without growth, or the end of
// the walk (a tag that cannot be read, the 5000 limit); with --capture, until the capture ends.
// Then walks the rest as the analysis would and returns the analysis's exit status (with
// --check: the check's).
int RunFollow(const CliOptions& options, bool outputClosed);

}  // namespace cli
