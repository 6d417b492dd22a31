#pragma once
// The JSON objects that both the whole report and the follow's JSON Lines are made of: one tag
// of the list, one finding of the check, the grid's statistics.

#include <rapidjson/filewritestream.h>
#include <rapidjson/writer.h>

#include <cstdint>

#include "cli/row_texts.h"
#include "engine/check/check_finding.h"
#include "presentation/analysis_session.h"

namespace cli {

using JsonWriter = rapidjson::Writer<rapidjson::FileWriteStream>;

// {"number", "type", "tagType", "dataSize", "timestamp", "streamId", "firstByte", "begin",
// "end"} of list row `row`, through JsonWriter or JsonStream (cli/json_stream.h), the two made
// in json_report.cpp.
template <class W>
void WriteTagObject(W& w, const presentation::AnalysisSession& session, RowTexts& texts,
                    std::int32_t row);

// {"level", "code", "offset", "tag", "message"}.
void WriteFindingObject(JsonWriter& w, const engine::CheckFinding& finding);

// The "StatisticsData" items as texts, then "videoTags" and "audioTags".
void WriteStatisticsObject(JsonWriter& w, const presentation::AnalysisSession& session);

}  // namespace cli
