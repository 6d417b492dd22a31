#pragma once
// The findings list of the stream check as the window shows it: five columns, their texts and
// a colour per level. The Qt dialog only hands these out.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/check/check_finding.h"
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
// "偏移", "行", "信息". The cells stay as the command line prints them.
std::string_view CheckColumnHeader(int column);

// The level as the command line prints it, the code, the offset as 0x%08x, the tag list row
// (empty where no tag applies) and the message.
std::string CheckCellText(const engine::CheckFinding& finding, int column);

// Black on light red for errors, light yellow for warnings, light blue for information.
RowColours CheckRowColours(engine::CheckLevel level);

// "N error(s), M warning(s)", as the command line ends its report.
std::string CheckSummaryText(std::size_t errors, std::size_t warnings);

}  // namespace presentation
