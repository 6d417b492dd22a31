/*
 * Looks the logger up on the first call and returns that cached pointer afterwards.
 */
#include "capture/capture_log.h"

namespace capture {

framework::logger::NamedLogger* CaptureLog() {
    static framework::logger::NamedLogger* log =
        framework::logger::LogManager::instance().getLogger("flvparse", 0);
    return log;
}

}  // namespace capture
