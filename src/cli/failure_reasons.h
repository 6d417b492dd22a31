#pragma once
// The second line of an error: after the window's own message, "vexlor-cli: FILE: reason" on
// standard error, the reason made from what the engine recorded of the analysis.

#include <string>
#include <string_view>
#include <vector>

#include "engine/flv_parser.h"

namespace cli {

// The reason for a file of size 0.
inline constexpr std::string_view kEmptyFileReason = "is empty";
// The reason for a FILE that the path rule takes for a capture when none ran.
inline constexpr std::string_view kNoCaptureReason =
    "is an RTMP URL: --capture URL --seconds N records the stream first";
inline constexpr std::string_view kNoHttpCaptureReason =
    "is an HTTP URL: --capture URL --seconds N records the stream first";

// Why the file could not be opened: "is a folder", or the system's text of the errno.
std::string OpenFailureReason(int error);

// Why the last analysis went wrong, one reason per line: why its file could not be opened, why
// the header step failed, the tag that ended the walk, the tags a resync went on past. Empty
// when nothing went wrong.
std::vector<std::string> FailureReasons(const engine::FlvParser& parser);

// "vexlor-cli: FILE: reason" and a line feed on standard error.
void WriteFailureReason(std::string_view file, std::string_view reason);

}  // namespace cli
