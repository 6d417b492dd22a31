#include "repair/repair_texts.h"

#include "engine/check_text.h"
#include "engine/resource_strings.h"

namespace repair {

using engine::checktext::Say;

namespace {

bool Chinese() {
    return engine::CurrentUiLanguage() == engine::UiLanguage::Chinese;
}

}  // namespace

std::string RepairCountsText(const RepairResult& result, engine::UiLanguage language) {
    if (language == engine::UiLanguage::Chinese) {
        return Say(result.changes.size(), " 处修改：已修复 ", result.errorCount(), " 个错误、",
                   result.warningCount(), " 个警告");
    }
    return Say(result.changes.size(), " change(s): ", result.errorCount(), " error(s), ",
               result.warningCount(), " warning(s) mended");
}

std::string RepairOutcomeText(const RepairResult& result, engine::UiLanguage language) {
    const bool chinese = language == engine::UiLanguage::Chinese;
    if (!result.written) {
        // The refusal names the output as the input's error does, in the layout's words.
        const std::string reason = !result.overInput.empty() && chinese
                                       ? OverInputText(result.overInput, language)
                                       : result.error;
        return Say(chinese ? "未写入: " : "nothing written: ", reason);
    }
    std::string text;
    for (const std::string& path : result.outputs) {
        text += text.empty() ? "" : "\n";
        text += Say(chinese ? "已写入: " : "written: ", path);
    }
    return text;
}

std::string RepairMessageText(const RepairResult& result) {
    const engine::UiLanguage language = engine::CurrentUiLanguage();
    if (!result.written) return RepairOutcomeText(result, language);
    return Say(RepairOutcomeText(result, language), "\n", RepairCountsText(result, language));
}

std::string OverInputText(const std::string& path, engine::UiLanguage language) {
    if (language == engine::UiLanguage::Chinese)
        return Say(path, " 是输入文件：修复从不覆盖其输入");
    return Say(path, " is the input file: the repair never writes over its input");
}

std::string_view RepairMenuText() {
    return Chinese() ? "保存修复副本…" : "Save repaired copy…";
}

std::string_view RepairSaveTitle() {
    return Chinese() ? "保存修复副本" : "Save repaired copy";
}

std::string_view RepairDialogTitle() {
    return Chinese() ? "修复" : "Repair";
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
