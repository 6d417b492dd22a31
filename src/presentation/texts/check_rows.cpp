#include "presentation/texts/check_rows.h"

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

std::string CheckCellText(const engine::CheckFinding& finding, int column) {
    switch (column) {
        case kCheckColumnLevel:
            return std::string(engine::LevelName(finding.level));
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

std::string CheckSummaryText(std::size_t errors, std::size_t warnings) {
    return std::to_string(errors) + " error(s), " + std::to_string(warnings) + " warning(s)";
}

}  // namespace presentation
