#pragma once
// vexlor-cli --summary: the measured facts of a whole file, one a line or as one JSON object,
// from one walk that keeps nothing per tag.

#include <cstdio>
#include <string>

#include "cli/cli_options.h"
#include "engine/check/stream_check.h"
#include "engine/file_summary.h"

namespace cli {

// {"file", "duration", "size", "tags": {"total", "video", "audio", "script"},
// "video": {"codec", "frames", "keyFrames", "width", "height", "fps", "bitrate",
// "firstTimestamp", "lastTimestamp"} or null, "audio": {"codec", "frames", "sampleRate",
// "channels", "bitrate", "firstTimestamp", "lastTimestamp"} or null, "startOffset",
// "checks": {"errors", "warnings"}}; null where a fact is unknown.
bool WriteSummaryJson(std::FILE* out, const std::string& file, const engine::FileSummary& summary,
                      const engine::StreamCheck& check);

// The analysis's statuses: 0, 2 (the header, a tag, a resync), 1 (nothing analysed, the report
// not written).
int RunSummary(const CliOptions& options, bool outputClosed);

}  // namespace cli
