#pragma once
// The logger of the child-process module.

#include "framework/logger/log_manager.h"

namespace framework::process::detail {

logger::NamedLogger* processLog();

}  // namespace framework::process::detail
