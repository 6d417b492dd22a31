#pragma once
// vexlor-cli --follow: the analysis of a file that is still being written, like tail -f. Rows
// (or, with --json, one JSON object a line: tags and findings, then the statistics; with
// --check only the findings) are written as the walk reaches them, and each batch is flushed.

#include <cstdint>
#include <functional>
#include <string>

#include "cli/cli_options.h"

namespace cli {

// Follows FILE until a SIGINT, SIGTERM or SIGHUP, --idle seconds without growth, or the end of
// the walk (a tag that cannot be read, the 5000 limit); with --capture, until the capture ends.
// Then walks the rest as the analysis would and returns the analysis's exit status (with
// --check: the check's).
int RunFollow(const CliOptions& options, bool outputClosed);

// A file that exists but holds nothing yet is waited for; anything else is for the walk to
// judge.
bool ReadyToFollow(const std::string& path);

// The follow's loop: `step()` walks what came and says whether the file grew; it runs again
// every 100 ms until `over()` says nothing more can come, a SIGINT, SIGTERM or SIGHUP, or
// `idleSeconds` (0: no such end) without growth.
void WatchGrowingFile(std::uint32_t idleSeconds, const std::function<bool()>& step,
                      const std::function<bool()>& over);

}  // namespace cli
