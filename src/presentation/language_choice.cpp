/*
 * Chooses the interface language from the ini file first and the locale variables second.
 * ConfiguredUiLanguage returns nothing unless it finds a usable value, and ChooseUiLanguage then
 * falls back to SystemUiLanguage. The overloads with a lookup take the environment from the
 * caller, the others from std::getenv.
 */
#include "presentation/language_choice.h"

#include <cstdlib>
#include <string_view>

#include "presentation/profile_reader.h"

namespace presentation {

std::optional<engine::UiLanguage> ConfiguredUiLanguage(const std::filesystem::path& programFolder) {
    const std::optional<std::string> value =
        ReadProfileString(programFolder / kConfigureIniName, "Settings", "language");
    if (!value) return std::nullopt;
    // Compared exactly: "chinese" leaves the system's choice in force.
    if (*value == "Chinese") return engine::UiLanguage::Chinese;
    if (*value == "English") return engine::UiLanguage::English;
    return std::nullopt;
}

engine::UiLanguage SystemUiLanguage(const EnvironmentLookup& lookup) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // Calling an empty std::function would throw, so without a lookup each variable counts as
        // unset and the result is English.
        const char* value = lookup ? lookup(name) : nullptr;
        if (value == nullptr || *value == '\0') continue;
        // The first variable with a value decides alone: LC_ALL=en_US gives English even when
        // LANG=zh_CN.
        return std::string_view(value).starts_with("zh") ? engine::UiLanguage::Chinese
                                                         : engine::UiLanguage::English;
    }
    return engine::UiLanguage::English;
}

engine::UiLanguage SystemUiLanguage() {
    return SystemUiLanguage([](const char* name) { return std::getenv(name); });
}

engine::UiLanguage ChooseUiLanguage(const std::filesystem::path& programFolder,
                                    const EnvironmentLookup& lookup) {
    // value_or evaluates its argument first, so the lookup runs even when the ini file decides.
    return ConfiguredUiLanguage(programFolder).value_or(SystemUiLanguage(lookup));
}

engine::UiLanguage ChooseUiLanguage(const std::filesystem::path& programFolder) {
    return ConfiguredUiLanguage(programFolder).value_or(SystemUiLanguage());
}

}  // namespace presentation
