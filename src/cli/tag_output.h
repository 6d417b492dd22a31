#pragma once
// --tag ROW: every field of one tag, as a tree of text lines (like a protocol analyser's
// detail view) or as JSON. The tag's bytes are read from the file again, with the sequence
// header before it that its frames need.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "cli/hex_output.h"
#include "presentation/analysis_session.h"

namespace cli {

// The text form: one field a line, indented by depth, "name: value (text)" with the field's
// offset and length at the right. With `json`:
// {"file", "row", "begin", "end", "fields": [FIELD]} (docs/tag.schema.json). Refused as --hex
// ROW refuses a row.
HexOutput WriteRowTag(std::FILE* out, const presentation::AnalysisSession& session,
                      presentation::SessionListener& listener, std::int32_t row, bool json,
                      std::string_view file);

}  // namespace cli
