#pragma once
// --capture URL --seconds N: the capture start and stop of the window (RTMP or HTTP-FLV), with
// the downloaded size on standard error every 500 ms instead of the size label.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "presentation/analysis_session.h"

namespace cli {

// Records `url` into the data folder for `seconds`, or until the tool ends by itself or a
// SIGINT, SIGTERM or SIGHUP comes, then stops the tool. The texts of the window's message boxes
// go to `listener`. An http:// or https:// URL is recorded over HTTP, anything else with
// rtmpdump. The output file, or nothing when no capture ran (an invalid URL, a tool that could
// not be started, an HTTP capture that failed). While the capture records, `whileCapturing` is
// called with the output file every 50 ms. `quiet`: no size lines.
std::optional<std::string> CaptureStream(
    const std::string& url, std::uint32_t seconds, presentation::SessionListener& listener,
    bool quiet, const std::function<void(const std::string& file)>& whileCapturing = {});

}  // namespace cli
