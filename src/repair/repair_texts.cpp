#include "repair/repair_texts.h"

#include "engine/check/check_text.h"
#include "engine/resource_strings.h"

namespace repair {

using engine::checktext::Say;

std::string RepairCountsText(const RepairResult& result) {
    return Say(result.changes.size(), " change(s): ", result.errorCount(), " error(s), ",
               result.warningCount(), " warning(s) mended");
}

std::string RepairOutcomeText(const RepairResult& result) {
    if (!result.written) return Say("nothing written: ", result.error);
    std::string text;
    for (const std::string& path : result.outputs) {
        text += text.empty() ? "" : "\n";
        text += Say("written: ", path);
    }
    return text;
}

std::string RepairMessageText(const RepairResult& result) {
    if (!result.written) return RepairOutcomeText(result);
    return Say(RepairOutcomeText(result), "\n", RepairCountsText(result));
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
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        stem.resize(dot);
    }
    return stem + "-repaired.flv";
}

}  // namespace repair
