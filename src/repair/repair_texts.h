#pragma once
// The texts a repair ends with, for vexlor-cli and the window alike.

#include <string>

#include "repair/repair.h"

namespace repair {

// "N change(s): E error(s), W warning(s) mended"
std::string RepairCountsText(const RepairResult& result);
// "written: OUT" (one line per output), or "nothing written: REASON".
std::string RepairOutcomeText(const RepairResult& result);
// The window's one message: the outcome and the counts.
std::string RepairMessageText(const RepairResult& result);

}  // namespace repair
