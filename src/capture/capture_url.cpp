/*
 * Plain prefix tests and string cuts tell captures from files and build the recording's path,
 * without parsing the URL.
 */
#include "capture/capture_url.h"

namespace capture {

bool BeginsWithRtmp(std::string_view text) {
    return text.starts_with("rtmp");
}

bool IsHttpUrl(std::string_view text) {
    return text.starts_with("http://") || text.starts_with("https://");
}

bool NamesCapture(std::string_view text) {
    return BeginsWithRtmp(text) || IsHttpUrl(text);
}

std::optional<std::string> StreamNameOf(std::string_view url) {
    if (!BeginsWithRtmp(url)) return std::nullopt;
    const std::size_t slash = url.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

std::string CaptureFileIn(std::string_view dataFolder, std::string_view streamName) {
    std::string file(dataFolder);
    file += streamName;
    file += ".flv";
    return file;
}

}  // namespace capture
