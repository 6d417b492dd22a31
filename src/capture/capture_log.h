#pragma once
// The capture controller logs on the engine's logger "flvparse".

#include "framework/logger/log_manager.h"

namespace capture {

framework::logger::NamedLogger* CaptureLog();

}  // namespace capture
