#pragma once
// An HTTP-FLV stream recorded into a file with libcurl, in a thread of its own: the HTTP twin of
// rtmpdump. The body goes to the file as it arrives, one write(2) per piece libcurl hands over,
// so a reader of the file sees it at once; nothing of the stream is held in memory but the
// first three bytes, until they show the FLV signature.
//
//   capture::HttpFlvDownload download(url, file, {});
//   std::string reason;
//   if (!download.Start(reason)) ...;          // the file could not be created
//   ... download.finished() (any thread) ...
//   download.Stop();                           // ends the transfer at once and joins
//   download.outcome();                        // how it ended
//
// Redirects are followed (at most kMaxRedirects, http and https only). https verifies the
// server's certificate and name against the system's store, or against HttpOptions::caFile.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace capture {

inline constexpr long kMaxRedirects = 10;
// The size of an FLV file header: a failed capture's file is kept only when it holds one.
inline constexpr std::uint64_t kFlvHeaderSize = 9;
// The reason of a body that does not begin with "FLV".
inline constexpr std::string_view kNotFlvReason = "the response is not FLV";

// How long a transfer may go without a byte before it is given up (libcurl's low-speed limit):
// one that has received no media by then fails, one whose stream has begun has ended.
inline constexpr std::uint32_t kNoMediaSeconds = 15;

struct HttpOptions {
    // A PEM file of the certificates that https trusts instead of the system's store (a test's
    // own certificate authority); empty: the system's store. Verification is never turned off.
    std::string caFile;
    // See kNoMediaSeconds; 0 waits for ever.
    std::uint32_t noMediaSeconds = kNoMediaSeconds;
};

enum class DownloadEnd {
    Running,  // not ended yet
    Ended,    // the server ended the stream (or dropped it) after it had begun
    Failed,   // no stream: an HTTP error, a connection, name or TLS failure, a body not FLV,
              // no media within HttpOptions::noMediaSeconds, or the file could not be written
    Stopped,  // by Stop(); the file then ends with the last complete tag
};

struct DownloadOutcome {
    DownloadEnd end = DownloadEnd::Running;
    // Why, for Failed (libcurl's error text, which holds the HTTP status, or kNotFlvReason or
    // the system's text of a write error); for Ended, what libcurl said of a dropped stream.
    std::string reason;
};

class HttpFlvDownload {
public:
    HttpFlvDownload(std::string url, std::string file, HttpOptions options);
    // Stop().
    ~HttpFlvDownload();
    HttpFlvDownload(const HttpFlvDownload&) = delete;
    HttpFlvDownload& operator=(const HttpFlvDownload&) = delete;

    // Creates (or empties) the file and starts the transfer's thread. False with the reason
    // when the file cannot be created or libcurl refuses the transfer; no thread then.
    bool Start(std::string& reason);

    // Whether the transfer has ended by itself; from any thread.
    bool finished() const;

    // Ends the transfer at once (a transfer that has ended already stays as it ended) and waits
    // for its thread; the file is closed afterwards. A transfer stopped here ends its file at
    // the end of the last complete tag: the rest of a tag the server had begun to send is cut
    // off, so the recording holds whole tags. One that ended by itself is left as it came.
    void Stop();

    // How the transfer ended; Running until Stop() or finished() has been seen.
    DownloadOutcome outcome() const;

private:
    struct Transfer;

    std::unique_ptr<Transfer> m_transfer;
    std::thread m_thread;
};

}  // namespace capture
