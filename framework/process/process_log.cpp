/*
 * Fetches the "Process" logger on the first call and returns that same pointer afterwards.
 */
#include "framework/process/process_log.h"

namespace framework::process::detail {

logger::NamedLogger* processLog() {
    static logger::NamedLogger* const log = logger::LogManager::instance().getLogger("Process", 0);
    return log;
}

}  // namespace framework::process::detail
