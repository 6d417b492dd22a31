#pragma once
// The file an HTTP-FLV capture is written to, named from its URL.

#include <optional>
#include <string>
#include <string_view>

namespace capture {

// The file name of an http:// or https:// URL: the last segment of its path, without query or
// fragment, percent-decoded; every byte but an ASCII letter, a digit, ".", "-" and "_" becomes
// "_", and so does a leading "."; ".flv" is added unless the name ends with it (in any case).
// An empty segment ("http://host/", "http://host/live/") takes the host's name instead. At most
// kMaxHttpNameBytes bytes before the extension. The name is never empty, "." or "..", and holds
// no "/", so the file always lies in the data folder.
//
// Nothing for a text that is not an HTTP URL libcurl can parse (no host, a bad port, a blank).
std::optional<std::string> HttpFileNameOf(std::string_view url);

// Room for the extension and a temporary suffix within a file system's 255-byte names.
inline constexpr std::size_t kMaxHttpNameBytes = 200;

}  // namespace capture
