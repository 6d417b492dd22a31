#include "presentation/check_rows.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "engine/resource_strings.h"

namespace presentation {

namespace {

bool Chinese() {
    return engine::CurrentUiLanguage() == engine::UiLanguage::Chinese;
}

}  // namespace

std::string_view CheckMenuText() {
    return Chinese() ? "检查…" : "Check…";
}

std::string_view CheckDialogTitle() {
    return Chinese() ? "检查" : "Check";
}

std::string_view CheckColumnHeader(int column) {
    constexpr std::string_view kEnglish[kCheckColumnCount] = {"Level", "Code", "Offset", "Row",
                                                              "Message"};
    constexpr std::string_view kChinese[kCheckColumnCount] = {"级别", "代码", "偏移", "行", "信息"};
    // kCheckColumnCount is out of range too: it sizes the arrays and names no column.
    if (column < 0 || column >= kCheckColumnCount) return {};
    return (Chinese() ? kChinese : kEnglish)[column];
}

std::string_view CheckLevelText(engine::CheckLevel level) {
    if (!Chinese()) return engine::LevelName(level);
    switch (level) {
        case engine::CheckLevel::Error:
            return "错误";
        case engine::CheckLevel::Warning:
            return "警告";
        case engine::CheckLevel::Info:
            return "信息";
    }
    return {};
}

std::string CheckCellText(const engine::CheckFinding& finding, int column) {
    switch (column) {
        case kCheckColumnLevel:
            return std::string(CheckLevelText(finding.level));
        case kCheckColumnCode:
            return std::string(finding.code);
        case kCheckColumnOffset: {
            char text[32];
            std::snprintf(text, sizeof text, "0x%08" PRIx64,
                          static_cast<std::uint64_t>(finding.offset));
            return text;
        }
        case kCheckColumnRow:
            return finding.row == engine::kNoRow ? std::string() : std::to_string(finding.row);
        case kCheckColumnMessage:
            return finding.message;
        default:
            return {};
    }
}

RowColours CheckRowColours(engine::CheckLevel level) {
    const Rgb black{0, 0, 0};
    switch (level) {
        case engine::CheckLevel::Error:
            return {{255, 205, 205}, black};
        case engine::CheckLevel::Warning:
            return {{255, 243, 190}, black};
        case engine::CheckLevel::Info:
            return {{215, 232, 255}, black};
    }
    // Reached only by a level that none of the cases names; black on white keeps such a row
    // readable.
    return {{255, 255, 255}, black};
}

std::string CheckSummaryText(std::size_t errors, std::size_t warnings,
                             engine::UiLanguage language) {
    if (language == engine::UiLanguage::Chinese) {
        return std::to_string(errors) + " 个错误，" + std::to_string(warnings) + " 个警告";
    }
    return std::to_string(errors) + " error(s), " + std::to_string(warnings) + " warning(s)";
}

void NameTagRows(std::vector<engine::CheckFinding>& findings, const engine::SegmentList& segments,
                 std::size_t listedRows) {
    const std::size_t last = std::min(segments.size(), listedRows + 1);
    if (last < 2) return;
    for (engine::CheckFinding& finding : findings) {
        if (finding.row != engine::kNoRow) continue;
        // The first listed segment that ends at or after the offset.
        std::size_t low = 1;
        std::size_t high = last;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (segments[middle].endPos < finding.offset) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (low < last && segments[low].beginPos <= finding.offset) {
            finding.row = static_cast<std::int32_t>(low - 1);
        }
    }
}

}  // namespace presentation
