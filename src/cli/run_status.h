#pragma once
// What every form of a run shares: the exit status of an analysis and the notices on standard
// error.

#include "engine/flv_parser.h"

namespace cli {

inline constexpr const char* kWriteFailed = "vexlor-cli: writing the standard output failed\n";
// The JSON report's lists wait in a temporary file on a long file; its disk failed them.
inline constexpr const char* kSpillReadFailed =
    "vexlor-cli: reading back the tag list's temporary file failed\n";
inline constexpr const char* kLimitNotice =
    "vexlor-cli: listed the first 5000 audio and video tags; --no-limit lists all\n";

// The exit status of an analysis that ran: kExitOk, kExitAnalysisFailed (the header, a tag, or a
// resync), kExitNothingAnalysed (the file did not open).
int AnalysisStatus(const engine::FlvParser& parser);

}  // namespace cli
