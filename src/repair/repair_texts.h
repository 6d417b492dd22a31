#pragma once
// The texts a repair ends with, for vexlor-cli and the window alike.

#include <string>
#include <string_view>

#include "repair/repair.h"

namespace repair {

// "N change(s): E error(s), W warning(s) mended"
std::string RepairCountsText(const RepairResult& result);
// "written: OUT" (one line per output), or "nothing written: REASON".
std::string RepairOutcomeText(const RepairResult& result);
// The window's one message: the outcome and the counts.
std::string RepairMessageText(const RepairResult& result);

// The window's context-menu entry, in the running language: "Save repaired copy…".
std::string_view RepairMenuText();
// The title of the save dialog and of the list of changes: "Save repaired copy", "Repair".
std::string_view RepairSaveTitle();
std::string_view RepairDialogTitle();
// The name the save dialog offers for the copy of `input`: "NAME-repaired.flv" beside it.
std::string SuggestedRepairPath(const std::string& input);

}  // namespace repair
