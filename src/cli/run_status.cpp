#include "cli/run_status.h"

#include "cli/cli_options.h"

namespace cli {

int AnalysisStatus(const engine::FlvParser& parser) {
    if (parser.walkEnd() == engine::WalkEnd::NotRun) return kExitNothingAnalysed;
    // A walk that went on past a tag it could not read still met that tag.
    if (parser.headerFailed() || parser.walkEnd() == engine::WalkEnd::TagFailed ||
        parser.resyncs() > 0) {
        return kExitAnalysisFailed;
    }
    return kExitOk;
}

}  // namespace cli
