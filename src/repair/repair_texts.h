#pragma once
// The texts a repair ends with, for vexlor-cli and the window alike.

#include <string>
#include <string_view>

#include "engine/resource_strings.h"
#include "repair/repair.h"

namespace repair {

// "N change(s): E error(s), W warning(s) mended", in the Chinese layout
// "N 处修改：已修复 E 个错误、W 个警告".
std::string RepairCountsText(const RepairResult& result,
                             engine::UiLanguage language = engine::UiLanguage::English);
// "written: OUT" (one line per output), or "nothing written: REASON"; in the Chinese layout
// "已写入: OUT" and "未写入: REASON" (the refusal of the input as output in Chinese too).
std::string RepairOutcomeText(const RepairResult& result,
                              engine::UiLanguage language = engine::UiLanguage::English);
// The window's one message: the outcome and the counts, in the running language.
std::string RepairMessageText(const RepairResult& result);
// "OUT is the input file: the repair never writes over its input", in the Chinese layout
// "OUT 是输入文件：修复从不覆盖其输入".
std::string OverInputText(const std::string& path,
                          engine::UiLanguage language = engine::UiLanguage::English);

// The window's context-menu entry, in the running language: "Save repaired copy…".
std::string_view RepairMenuText();
// The title of the save dialog and of the list of changes: "Save repaired copy", "Repair".
std::string_view RepairSaveTitle();
std::string_view RepairDialogTitle();
// The name the save dialog offers for the copy of `input`: "NAME-repaired.flv" beside it.
std::string SuggestedRepairPath(const std::string& input);

}  // namespace repair
