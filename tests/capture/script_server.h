#pragma once
// An HTTP server on loopback, in a thread of the test, for what live servers do at the edges
// of a stream: accept and send nothing, send only the response headers, only the 13 bytes of
// an FLV header (what node-media-server sends for a stream nobody publishes), or relay a file
// in 1400-byte pieces (node-media-server's) up to a byte inside a tag and then hold the stream
// open or end it there.
//
//   capturetest::ScriptServer server({capturetest::ScriptServer::Answer::Body, flv, 1400, cut});
//   ASSERT_TRUE(server.ready()) << server.failure();
//   ... capture server.url() ...
//   server.sent();   // the body bytes sent so far

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace capturetest {

// Where each tag of an FLV file ends (past its PreviousTagSize), after the 13-byte header.
std::vector<std::size_t> TagEnds(const std::string& flv);

// A relay's cut inside a tag: the first multiple of `piece` that is no tag's end, and the end
// of the last tag before it.
struct CutInsideATag {
    std::size_t cut = 0;
    std::size_t lastTagEnd = 0;
};
CutInsideATag FindCutInsideATag(const std::string& flv, std::size_t piece, std::size_t after);

class ScriptServer {
public:
    enum class Answer {
        Nothing,  // the connection is accepted, the request read, and nothing sent
        Headers,  // "200 OK" with its headers, then nothing
        Body,     // the headers, then `body` up to `end` in pieces of `piece` bytes
    };
    struct Script {
        Answer answer = Answer::Nothing;
        std::string body;
        std::size_t piece = 1400;
        std::size_t end = std::string::npos;  // the body's first bytes only; npos: all of it
        bool closeAtEnd = false;              // then end the stream; else hold it open
    };

    explicit ScriptServer(Script script);
    ~ScriptServer();  // Stop()
    ScriptServer(const ScriptServer&) = delete;
    ScriptServer& operator=(const ScriptServer&) = delete;

    bool ready() const { return m_listen >= 0; }
    const std::string& failure() const { return m_failure; }
    // http://127.0.0.1:PORT/live/room.flv
    std::string url() const;
    // How many bytes of the body have been sent to the latest client.
    std::size_t sent() const { return m_sent.load(); }
    // Closes every connection and ends the thread.
    void Stop();

private:
    void Serve();
    void Reply(int client);
    // Waits up to `ms` for the stop; true when it came.
    bool WaitForStop(int ms) const;

    Script m_script;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::string m_failure;
    std::atomic<std::size_t> m_sent{0};
    std::thread m_thread;
};

}  // namespace capturetest
