// vexlor-cli: the analysis of the window without a window, for scripts and headless machines.

#include <cstdio>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/cli_run.h"

int main(int argc, char** argv) {
    std::string error;
    const std::optional<cli::CliOptions> options = cli::parseCommandLine(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "vexlor-cli: %s\n%s", error.c_str(), cli::kUsage);
        return cli::kExitNothingAnalysed;
    }
    switch (options->command) {
        case cli::Command::Help:
            std::fputs(cli::kUsage, stdout);
            return cli::kExitOk;
        case cli::Command::Version:
            std::puts("vexlor-cli (Tagora), version " TAGORA_VERSION);
            return cli::kExitOk;
        default:
            return cli::Run(*options);
    }
}
