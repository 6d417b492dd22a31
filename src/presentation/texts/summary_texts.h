#pragma once
// The text form of a file's summary: one fact a line, the streams' facts indented under them,
// as media information tools print them.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/file_summary.h"

namespace presentation {

// "Size: N bytes", "Duration: S s", "Tags: N (V video, A audio, S script)", the video and the
// audio stream ("Video: none" without one), "A/V start offset: MS ms" and the check's counts.
std::vector<std::string> SummaryLines(const engine::FileSummary& summary, std::size_t errors,
                                      std::size_t warnings);

}  // namespace presentation
