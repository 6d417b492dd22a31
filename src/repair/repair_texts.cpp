#include "repair/repair_texts.h"

#include "engine/check_text.h"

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

}  // namespace repair
