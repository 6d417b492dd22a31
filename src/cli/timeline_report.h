#pragma once
// vexlor-cli --timeline: what the stream does over time, a row per step of media time and the
// GOPs, over the whole file; as a table, as JSON, or while following as JSON Lines.

#include <cstdio>
#include <string>

#include "cli/cli_options.h"
#include "engine/timeline.h"

namespace cli {

// {"file", "step", "rows": [...], "gops": [...]}; false when writing failed.
bool WriteTimelineJson(std::FILE* out, const std::string& file, const engine::Timeline& timeline);
// The table of rows, then the GOPs.
bool WriteTimelineText(std::FILE* out, const engine::Timeline& timeline);

// The whole --timeline (with --follow too): the exit status of the analysis (0, or 2 when the
// header or a tag could not be read), 1 when nothing could be analysed or written.
int RunTimeline(const CliOptions& options, bool outputClosed);

}  // namespace cli
