#pragma once
// The analysis for a person: the tag list as aligned columns under the list's headers, then the
// grid's two groups.

#include <cstdio>

#include "presentation/analysis_session.h"

namespace cli {

// False when writing failed.
bool WriteTextReport(std::FILE* out, const presentation::AnalysisSession& session);

}  // namespace cli
