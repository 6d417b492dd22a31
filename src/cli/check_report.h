#pragma once
// vexlor-cli --check: the stream check of a whole file, one line per finding as compilers
// print positions, or as JSON.

#include <cstdio>
#include <string>

#include "cli/cli_options.h"
#include "engine/check/stream_check.h"
#include "engine/flv_parser.h"

namespace cli {

// One finding as "0x%08x: LEVEL CODE: message".
void WriteFindingLine(std::FILE* out, const engine::CheckFinding& finding);

// "0x%08x: LEVEL CODE: message" per finding, then "N error(s), M warning(s)". False when
// writing failed.
bool WriteCheckText(std::FILE* out, const engine::StreamCheck& check);
// {"file", "checks": [{"level", "code", "offset", "tag", "message"}], "errors", "warnings"},
// "tag" null where no listed tag applies.
bool WriteCheckJson(std::FILE* out, const std::string& file, const engine::StreamCheck& check);

// The walk --check and --summary share: the whole file, nothing kept per tag, `observers` fed
// (the check among them). False, after telling why on standard error, when there was nothing to
// analyse: the file is empty or cannot be opened.
bool WalkWholeFile(const CliOptions& options, engine::FlvParser& parser,
                   const engine::TagObservers& observers);

// The whole --check: 0 when the check found no error, 2 when it did, 1 when nothing could be
// analysed (the file cannot be opened or is empty, the report could not be written).
int RunCheck(const CliOptions& options, bool outputClosed);

}  // namespace cli
