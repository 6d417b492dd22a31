#pragma once
// vexlor-cli --repair: the repaired copy and the list of changes, as text or JSON.

#include <cstdio>
#include <string>

#include "cli/cli_options.h"
#include "repair/repair.h"

namespace cli {

// "0x%08x: LEVEL CODE: message" per change, the counts, then "written: OUT" per file. False
// when writing failed.
bool WriteRepairText(std::FILE* out, const repair::RepairResult& result);
// {"file", "output": [...], "changes": [{"level", "code", "offset", "message"}], "errors",
// "warnings"}.
bool WriteRepairJson(std::FILE* out, const std::string& file, const repair::RepairResult& result);

// The whole --repair: 0 when the output was written, 1 when nothing could be (the reason is
// on standard error) or the report could not be written.
int RunRepair(const CliOptions& options, bool outputClosed);

}  // namespace cli
