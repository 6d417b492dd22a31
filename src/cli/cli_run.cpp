#include "cli/cli_run.h"

#include <cstdio>
#include <string>

#include "app/data_folder.h"
#include "app/logging_setup.h"
#include "cli/check_report.h"
#include "cli/cli_analysis.h"
#include "cli/cli_follow.h"
#include "cli/cli_help.h"
#include "cli/repair_report.h"
#include "cli/run_status.h"
#include "cli/summary_report.h"
#include "cli/timeline_report.h"
#include "engine/resource_strings.h"
#include "framework/configure/config_store.h"
#include "presentation/language_choice.h"

namespace cli {
namespace {

// JSON is read by programs: its texts stay English, whatever the locale, unless --lang asks.
engine::UiLanguage ChooseLanguage(const CliOptions& options) {
    if (options.lang) {
        return *options.lang == "zh" ? engine::UiLanguage::Chinese : engine::UiLanguage::English;
    }
    if (options.json) return engine::UiLanguage::English;
    return presentation::ChooseUiLanguage(app::programFolder());
}

// --help and --version, before any of the start-up: they leave no data folder behind.
int WriteInfo(Command command, bool outputClosed) {
    const std::string text = command == Command::Help ? HelpText() : VersionText();
    if (outputClosed || std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fputs(kWriteFailed, stderr);
        return kExitNothingAnalysed;
    }
    return kExitOk;
}

}  // namespace

int Run(const CliOptions& options, bool outputClosed) {
    if (options.command == Command::Help || options.command == Command::Version) {
        return WriteInfo(options.command, outputClosed);
    }
    engine::SetUiLanguage(ChooseLanguage(options));
    framework::configure::ConfigStore settings;
    app::configureLogging(settings, app::dataFolder(), app::LogStart::Append);
    if (options.files.size() > 1) return RunEachFile(options, outputClosed);
    return RunFile(options, outputClosed);
}

namespace {

// What comes before each file's report in the text form, as head and tail name their files.
bool WriteFileHeading(const std::string& file, bool first) {
    return std::fprintf(stdout, "%s==> %s <==\n", first ? "" : "\n", file.c_str()) >= 0;
}

}  // namespace

int RunEachFile(const CliOptions& options, bool outputClosed) {
    int status = kExitOk;
    for (std::size_t i = 0; i < options.files.size(); ++i) {
        CliOptions one = options;
        one.file = options.files[i];
        one.files = {options.files[i]};
        // JSON Lines need no heading: each object names its file.
        if (!options.json && !outputClosed && !WriteFileHeading(one.file, i == 0)) {
            std::fputs(kWriteFailed, stderr);
            return kExitNothingAnalysed;
        }
        status = WorseStatus(status, RunFile(one, outputClosed));
    }
    return status;
}

int RunFile(const CliOptions& options, bool outputClosed) {
    if (options.command == Command::Timeline) return RunTimeline(options, outputClosed);
    if (options.follow) return RunFollow(options, outputClosed);
    if (options.command == Command::Check) return RunCheck(options, outputClosed);
    if (options.command == Command::Summary) return RunSummary(options, outputClosed);
    if (options.command == Command::Repair) return RunRepair(options, outputClosed);
    return RunAnalysis(options, outputClosed);
}

}  // namespace cli
