#include "repair/repair_texts.h"

#include "engine/check/check_text.h"
#include "engine/resource_strings.h"

namespace repair {

using engine::checktext::Say;

std::string RepairCountsText(const RepairResult& result, engine::UiLanguage language) {
    using engine::ResourceString;
    namespace ids = engine::ids;
    return Say(result.changes.size(), ResourceString(ids::kRepairChanges, language),
               result.errorCount(), ResourceString(ids::kRepairErrors, language),
               result.warningCount(), ResourceString(ids::kRepairWarnings, language));
}

std::string RepairOutcomeText(const RepairResult& result, engine::UiLanguage language) {
    using engine::ResourceString;
    namespace ids = engine::ids;
    if (!result.written) {
        // The refusal of the input in the language's words; other reasons as the repair gave them.
        const std::string reason =
            result.overInput.empty() ? result.error : OverInputText(result.overInput, language);
        return Say(ResourceString(ids::kRepairNothingWritten, language), reason);
    }
    std::string text;
    for (const std::string& path : result.outputs) {
        text += text.empty() ? "" : "\n";
        text += Say(ResourceString(ids::kRepairWritten, language), path);
    }
    return text;
}

std::string RepairMessageText(const RepairResult& result) {
    const engine::UiLanguage language = engine::CurrentUiLanguage();
    if (!result.written) return RepairOutcomeText(result, language);
    return Say(RepairOutcomeText(result, language), "\n", RepairCountsText(result, language));
}

std::string OverInputText(const std::string& path, engine::UiLanguage language) {
    return Say(path, engine::ResourceString(engine::ids::kRepairOverInput, language));
}

std::string_view RepairMenuText() {
    return engine::ResourceString(engine::ids::kRepairMenu);
}

std::string_view RepairSaveTitle() {
    return engine::ResourceString(engine::ids::kRepairSaveTitle);
}

std::string_view RepairDialogTitle() {
    return engine::ResourceString(engine::ids::kRepairDialogTitle);
}

std::string SuggestedRepairPath(const std::string& input) {
    std::string stem = input;
    const std::size_t slash = stem.rfind('/');
    const std::size_t dot = stem.rfind('.');
    // Cuts an extension only from the last path component: "dir.v1/clip.flv" and "dir.v1/clip"
    // both give "dir.v1/clip-repaired.flv". A dot right after the slash begins a hidden name and
    // stays, so "dir/.clip" gives "dir/.clip-repaired.flv".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        stem.resize(dot);
    }
    return stem + "-repaired.flv";
}

}  // namespace repair
