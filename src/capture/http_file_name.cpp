#include "capture/http_file_name.h"

#include <curl/curl.h>

#include <memory>

#include "capture/capture_url.h"

namespace capture {

namespace {

struct UrlHandleFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlTextFree {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextFree>;

// A part of a parsed URL as it stands in the URL (not decoded), or nothing.
std::optional<std::string> PartOf(CURLU* handle, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
    const CurlText owned(text);
    return std::string(text);
}

std::string PercentDecoded(const std::string& text) {
    int length = 0;
    const CurlText decoded(
        curl_easy_unescape(nullptr, text.c_str(), static_cast<int>(text.size()), &length));
    if (!decoded) return text;
    return std::string(decoded.get(), static_cast<std::size_t>(length));
}

bool IsSafeByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// The length of the UTF-8 sequence of a letter beyond ASCII that starts name[at] (a code point
// from U+00A0 up, no surrogate, shortest form), or 0 for a byte that starts none.
std::size_t Utf8LetterLength(const std::string& name, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > name.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    const char32_t least[] = {0, 0, 0xA0, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Decoded, then cut and made of safe bytes only: ASCII letters, digits, ".", "-", "_" and
// letters beyond ASCII in valid UTF-8 (a room's name in Chinese stays readable); a leading "."
// would hide the file or make "." and "..".
std::string SafeName(const std::string& raw) {
    std::string name = PercentDecoded(raw);
    if (name.size() > kMaxHttpNameBytes) name.resize(kMaxHttpNameBytes);
    for (std::size_t at = 0; at < name.size();) {
        if (IsSafeByte(name[at])) {
            ++at;
        } else if (const std::size_t length = Utf8LetterLength(name, at); length > 0) {
            at += length;
        } else {
            name[at++] = '_';
        }
    }
    if (!name.empty() && name.front() == '.') name.front() = '_';
    return name;
}

bool EndsWithFlv(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".flv";
}

}  // namespace

std::optional<std::string> HttpFileNameOf(std::string_view url) {
    if (!IsHttpUrl(url)) return std::nullopt;
    const std::unique_ptr<CURLU, UrlHandleFree> handle(curl_url());
    if (!handle) return std::nullopt;
    const std::string text(url);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const std::optional<std::string> host = PartOf(handle.get(), CURLUPART_HOST);
    if (!host || host->empty()) return std::nullopt;
    // The path part holds neither query nor fragment.
    const std::string path = PartOf(handle.get(), CURLUPART_PATH).value_or("/");
    std::string name = SafeName(path.substr(path.rfind('/') + 1));
    if (name.empty()) name = SafeName(*host);
    if (!EndsWithFlv(name)) name += ".flv";
    return name;
}

}  // namespace capture
