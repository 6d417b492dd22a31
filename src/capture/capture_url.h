#pragma once
// What the path box must hold for a capture, and where the capture is written. Plain text
// rules without dependencies, shared with the Start command's path rule.

#include <optional>
#include <string>
#include <string_view>

namespace capture {

inline constexpr std::string_view kInvalidUrlMessage = "不是有效的rtmp流地址!";

// Whether the text begins with exactly "rtmp" (lower case; "rtmpe://" and "rtmp" alone count).
bool BeginsWithRtmp(std::string_view text);

// Whether the text begins with exactly "http://" or "https://" (lower case): an HTTP-FLV capture.
bool IsHttpUrl(std::string_view text);

// Whether the path box's text stands for a capture rather than a file: an RTMP or HTTP URL.
bool NamesCapture(std::string_view text);

// The stream name of a capture URL: the text after its last "/", or the whole text when it has
// none. Nothing when the text does not begin with "rtmp" or the name is empty.
std::optional<std::string> StreamNameOf(std::string_view url);

// The data folder (ending in a separator), the stream name unchanged and ".flv". The name holds
// no "/", so the file always lies in the data folder.
std::string CaptureFileIn(std::string_view dataFolder, std::string_view streamName);

}  // namespace capture
