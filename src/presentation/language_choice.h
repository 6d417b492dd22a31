#pragma once
// The user-interface language of a run: "language" in the section "Settings" of
// "configure.ini" in the program's folder when it is exactly "Chinese" or "English", otherwise
// the system's own choice, which here is the locale of the messages.

#include <filesystem>
#include <functional>
#include <optional>

#include "engine/resource_strings.h"

namespace presentation {

inline constexpr char kConfigureIniName[] = "configure.ini";

// Looks up one environment variable; null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The language "configure.ini" in programFolder asks for; nothing for a missing file, a
// missing key or any other value.
std::optional<engine::UiLanguage> ConfiguredUiLanguage(const std::filesystem::path& programFolder);

// Chinese when the message locale (LC_ALL, else LC_MESSAGES, else LANG, the first one set and
// not empty) starts with "zh"; English otherwise.
engine::UiLanguage SystemUiLanguage(const EnvironmentLookup& lookup);
engine::UiLanguage SystemUiLanguage();

engine::UiLanguage ChooseUiLanguage(const std::filesystem::path& programFolder,
                                    const EnvironmentLookup& lookup);
engine::UiLanguage ChooseUiLanguage(const std::filesystem::path& programFolder);

}  // namespace presentation
