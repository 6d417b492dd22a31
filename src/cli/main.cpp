// vexlor-cli: the analysis of the window without a window, for scripts and headless machines.

#include <cstdio>
#include <optional>
#include <string>

#include "app/standard_streams.h"
#include "cli/cli_options.h"
#include "cli/cli_run.h"

int main(int argc, char** argv) {
    const app::ClosedStreams closed = app::openClosedStandardStreams();
    std::string error;
    const std::optional<cli::CliOptions> options = cli::ParseCommandLine(argc, argv, error);
    if (!options) {
        std::fputs(cli::UsageErrorText(error).c_str(), stderr);
        return cli::kExitNothingAnalysed;
    }
    return cli::Run(*options, closed.output);
}
