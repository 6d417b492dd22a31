#include "presentation/texts/check_rows.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "engine/resource_strings.h"

namespace presentation {

std::string_view CheckMenuText() {
    return engine::ResourceString(engine::ids::kCheckMenu);
}

std::string_view CheckDialogTitle() {
    return engine::ResourceString(engine::ids::kCheckDialogTitle);
}

std::string_view CheckColumnHeader(int column) {
    constexpr int kHeaders[kCheckColumnCount] = {
        engine::ids::kCheckColumnLevel, engine::ids::kCheckColumnCode,
        engine::ids::kCheckColumnOffset, engine::ids::kCheckColumnRow,
        engine::ids::kCheckColumnMessage};
    if (column < 0 || column >= kCheckColumnCount) return {};
    return engine::ResourceString(kHeaders[column]);
}

std::string_view CheckLevelText(engine::CheckLevel level) {
    switch (level) {
        case engine::CheckLevel::Error:
            return engine::ResourceString(engine::ids::kLevelError);
        case engine::CheckLevel::Warning:
            return engine::ResourceString(engine::ids::kLevelWarning);
        case engine::CheckLevel::Info:
            return engine::ResourceString(engine::ids::kLevelInfo);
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
    return {{255, 255, 255}, black};
}

std::string CheckSummaryText(std::size_t errors, std::size_t warnings,
                             engine::UiLanguage language) {
    return std::to_string(errors) +
           std::string(engine::ResourceString(engine::ids::kFindingsErrors, language)) +
           std::to_string(warnings) +
           std::string(engine::ResourceString(engine::ids::kFindingsWarnings, language));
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
