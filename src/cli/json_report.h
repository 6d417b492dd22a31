#pragma once
// The analysis as one JSON object, written as a stream: nothing of it is held as a document, so
// a file of a million tags costs only the output buffer.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/analysis_session.h"

namespace cli {

// Writes {"file", "messages", "limited", "segments", "tags", "metadata", "metadataValues",
// "statistics", "videoIntervals", "audioIntervals"} and a line feed to `out` (docs/json.md
// tells each key); "file" is `file`. False when writing failed.
bool WriteJsonReport(std::FILE* out, std::string_view file,
                     const presentation::AnalysisSession& session,
                     const std::vector<std::string>& messages);

}  // namespace cli
