#pragma once
// The findings list of the stream check as the window shows it: five columns, their texts and
// a colour per level. The Qt dialog only hands these out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/check/check_finding.h"
#include "engine/resource_strings.h"
#include "engine/segment_list.h"
#include "presentation/texts/tag_rows.h"

namespace presentation {

// The window's context-menu entry that opens the findings, in the running language: "Check…",
// "检查…".
std::string_view CheckMenuText();
// The findings dialog's title: "Check", "检查".
std::string_view CheckDialogTitle();

enum CheckColumn : int {
    kCheckColumnLevel = 0,
    kCheckColumnCode,
    kCheckColumnOffset,
    kCheckColumnRow,
    kCheckColumnMessage,
    kCheckColumnCount
};

// In the running language: "Level", "Code", "Offset", "Row", "Message", or "级别", "代码",
// "偏移", "行", "信息".
std::string_view CheckColumnHeader(int column);

// The level in the running language: "error", "warning", "info" as the command line prints
// them, or "错误", "警告", "信息".
std::string_view CheckLevelText(engine::CheckLevel level);

// The level (CheckLevelText), the code, the offset as 0x%08x, the tag list row (empty where no
// tag applies) and the message, as the command line prints them.
std::string CheckCellText(const engine::CheckFinding& finding, int column);

// Gives each finding without a row the row of the listed tag its offset lies in: segment k of
// `segments` is row k - 1, and only the first `listedRows` rows are listed. An offset in the
// file header or in bytes no segment holds keeps no row.
void NameTagRows(std::vector<engine::CheckFinding>& findings, const engine::SegmentList& segments,
                 std::size_t listedRows);

// Black on light red for errors, light yellow for warnings, light blue for information.
RowColours CheckRowColours(engine::CheckLevel level);

// "N error(s), M warning(s)", as the command line ends its report, or in the Chinese layout
// "N 个错误，M 个警告".
std::string CheckSummaryText(std::size_t errors, std::size_t warnings,
                             engine::UiLanguage language = engine::UiLanguage::English);

}  // namespace presentation
