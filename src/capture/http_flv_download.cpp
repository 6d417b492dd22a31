#include "capture/http_flv_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "capture/tag_boundary.h"
#include "engine/flv_format.h"

namespace capture {

namespace {

// How long the transfer thread waits for the socket before it looks at the stop flag again;
// Stop() wakes it at once, so this only bounds a lost wake-up.
constexpr int kPollMs = 1000;
// A server that does not answer the connection: the user is told rather than left waiting.
constexpr long kConnectTimeoutSeconds = 15;
constexpr char kFlvSignature[] = {'F', 'L', 'V'};
// The file header and PreviousTagSize0: any byte beyond them is media.
constexpr std::uint64_t kHeaderBytes =
    engine::flv::kFileHeaderSize + engine::flv::kPreviousTagSizeSize;
// Below this many bytes a second a transfer counts as receiving nothing: more than an FLV
// header alone, far less than any stream with media.
constexpr long kLowSpeedBytes = 16;

// libcurl's global state, set up once before the first handle (not thread-safe itself).
bool CurlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

bool WriteAll(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

struct HttpFlvDownload::Transfer {
    std::string url;
    std::string file;
    HttpOptions options;

    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    int fd = -1;
    char errorText[CURL_ERROR_SIZE] = {};

    // Written by the transfer thread alone (the body callback runs inside it).
    char signature[sizeof kFlvSignature] = {};
    std::size_t signatureBytes = 0;
    bool begun = false;  // the signature has arrived and been written
    bool notFlv = false;
    int writeError = 0;
    std::uint64_t written = 0;  // bytes in the file
    TagBoundary boundary;

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> finished{false};
    DownloadOutcome outcome;  // set by the thread before `finished`, or after it was joined

    ~Transfer() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        if (fd >= 0) ::close(fd);
    }

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& transfer = *static_cast<Transfer*>(user);
        const std::size_t length = size * count;
        return transfer.Write(data, length) ? length : 0;
    }

    // False ends the transfer (libcurl then reports a write error).
    bool Write(const char* data, std::size_t length) {
        if (!begun) {
            // The stream is judged by its first bytes, before any of it reaches the file.
            const std::size_t take = std::min(sizeof signature - signatureBytes, length);
            std::memcpy(signature + signatureBytes, data, take);
            signatureBytes += take;
            data += take;
            length -= take;
            if (signatureBytes < sizeof signature) return true;
            if (std::memcmp(signature, kFlvSignature, sizeof signature) != 0) {
                notFlv = true;
                return false;
            }
            begun = true;
            if (!Record(signature, sizeof signature)) return false;
        }
        return Record(data, length);
    }

    bool Record(const char* data, std::size_t length) {
        if (!WriteAll(fd, data, length, writeError)) return false;
        boundary.Feed(data, length);
        written += length;
        return true;
    }

    // A recording that was stopped holds whole tags: the part of a tag that had come is cut off.
    void CutToLastTag() {
        const std::uint64_t end = boundary.completeEnd();
        if (end == 0 || end >= written) return;
        while (::ftruncate(fd, static_cast<off_t>(end)) != 0 && errno == EINTR) {
        }
    }

    bool Prepare(std::string& reason) {
        if (!CurlReady()) {
            reason = "libcurl could not be initialised";
            return false;
        }
        multi = curl_multi_init();
        easy = curl_easy_init();
        if (!multi || !easy) {
            reason = "libcurl could not be initialised";
            return false;
        }
        bool set = true;
        const auto option = [&](CURLoption name, auto value) {
            set = set && curl_easy_setopt(easy, name, value) == CURLE_OK;
        };
        option(CURLOPT_URL, url.c_str());
        // The URL is outside input: no file://, no other protocol, neither asked for nor as
        // the target of a redirect.
        option(CURLOPT_PROTOCOLS_STR, "http,https");
        option(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        option(CURLOPT_FOLLOWLOCATION, 1L);
        option(CURLOPT_MAXREDIRS, kMaxRedirects);
        // 4xx and 5xx end the transfer with the status in the error text; no error page is
        // taken for the stream.
        option(CURLOPT_FAILONERROR, 1L);
        option(CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        // A server that accepts and then sends nothing, only its headers or only the FLV header
        // (a stream nobody publishes) is given up rather than waited for.
        if (options.noMediaSeconds > 0) {
            option(CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
            option(CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.noMediaSeconds));
        }
        option(CURLOPT_SSL_VERIFYPEER, 1L);
        option(CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options.caFile.empty()) option(CURLOPT_CAINFO, options.caFile.c_str());
        // No signals in a program with threads; the resolver runs in a thread of its own.
        option(CURLOPT_NOSIGNAL, 1L);
        option(CURLOPT_USERAGENT, "vexlor (Tagora)");
        option(CURLOPT_ERRORBUFFER, errorText);
        option(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        option(CURLOPT_WRITEDATA, static_cast<void*>(this));
        if (!set || curl_multi_add_handle(multi, easy) != CURLM_OK) {
            reason = "libcurl refused the transfer";
            return false;
        }
        return true;
    }

    void Run() {
        CURLMcode status = CURLM_OK;
        int running = 1;
        while (!stopRequested.load()) {
            status = curl_multi_perform(multi, &running);
            if (status != CURLM_OK || running == 0 || stopRequested.load()) break;
            status = curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
            if (status != CURLM_OK) break;
        }
        bool done = false;
        CURLcode result = CURLE_OK;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                done = true;
                result = message->data.result;
            }
        }
        if (!done && status == CURLM_OK) CutToLastTag();
        ::close(fd);
        fd = -1;
        if (!done && status != CURLM_OK) {
            outcome = {DownloadEnd::Failed, curl_multi_strerror(status)};
        } else if (!done) {
            outcome = {DownloadEnd::Stopped, {}};
        } else {
            outcome = OutcomeOf(result);
        }
        finished.store(true);
    }

    DownloadOutcome OutcomeOf(CURLcode result) const {
        if (notFlv) return {DownloadEnd::Failed, std::string(kNotFlvReason)};
        if (writeError != 0) return {DownloadEnd::Failed, file + ": " + std::strerror(writeError)};
        const std::string text = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        // No byte of media within the limit: the stream never came.
        if (result == CURLE_OPERATION_TIMEDOUT && written <= kHeaderBytes) {
            return {DownloadEnd::Failed, text};
        }
        // Once the stream has begun, its end is the stream's end, however the server ended it.
        if (begun) return {DownloadEnd::Ended, result == CURLE_OK ? std::string() : text};
        // An empty (or three bytes short) answer is no stream either.
        if (result == CURLE_OK) return {DownloadEnd::Failed, std::string(kNotFlvReason)};
        return {DownloadEnd::Failed, text};
    }
};

HttpFlvDownload::HttpFlvDownload(std::string url, std::string file, HttpOptions options)
    : m_transfer(std::make_unique<Transfer>()) {
    m_transfer->url = std::move(url);
    m_transfer->file = std::move(file);
    m_transfer->options = std::move(options);
}

HttpFlvDownload::~HttpFlvDownload() {
    Stop();
}

bool HttpFlvDownload::Start(std::string& reason) {
    Transfer& transfer = *m_transfer;
    // Created before the transfer starts, as rtmpdump does, so an earlier capture's file of
    // the same name never stands for this one. No symbolic link is followed out of the folder.
    transfer.fd =
        ::open(transfer.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (transfer.fd < 0) {
        reason = transfer.file + ": " + std::strerror(errno);
        return false;
    }
    if (!transfer.Prepare(reason)) {
        // Nothing was recorded into the file this start has just made.
        ::close(transfer.fd);
        transfer.fd = -1;
        ::unlink(transfer.file.c_str());
        return false;
    }
    m_thread = std::thread([&transfer] { transfer.Run(); });
    return true;
}

bool HttpFlvDownload::finished() const {
    return m_transfer->finished.load();
}

void HttpFlvDownload::Stop() {
    if (!m_thread.joinable()) return;
    m_transfer->stopRequested.store(true);
    curl_multi_wakeup(m_transfer->multi);
    m_thread.join();
}

DownloadOutcome HttpFlvDownload::outcome() const {
    if (m_thread.joinable() && !finished()) return {};
    return m_transfer->outcome;
}

}  // namespace capture
