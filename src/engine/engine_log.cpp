/*
 * A function-local static keeps the logger, so concurrent first callers share one lookup.
 */
#include "engine/engine_log.h"

namespace engine {

framework::logger::NamedLogger* FlvParseLog() {
    static framework::logger::NamedLogger* log =
        framework::logger::LogManager::instance().getLogger("flvparse", 0);
    return log;
}

}  // namespace engine
