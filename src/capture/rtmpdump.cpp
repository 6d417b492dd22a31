#include "capture/rtmpdump.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include "app/data_folder.h"
#include "capture/capture_log.h"

namespace capture {

namespace {

using framework::logger::writeLog;

constexpr std::uint32_t kStopWaitMs = 200;

class CaptureScope {
public:
    CaptureScope() : m_scope(framework::logger::LogManager::instance()) {}

private:
    framework::logger::LogScope m_scope;
};

// rtmpdump writes its file through a buffer; on SIGTERM it writes the buffer out and closes
// the file, while SIGKILL alone would cut the last tag short.
void AskToFinish(framework::process::Process& process) {
    boost::system::error_code ec;
    if (!process.is_alive(ec)) return;
    // Our own child, not yet reaped, so the id still names it.
    ::kill(static_cast<pid_t>(process.pid()), SIGTERM);
}

}  // namespace

std::string RtmpdumpPathIn(const std::string& programFolder) {
    const std::string own = programFolder + "/" + kRtmpdumpName;
    if (::access(own.c_str(), X_OK) == 0) return own;
    return kRtmpdumpName;
}

const std::string& rtmpdumpPath() {
    static const std::string path = RtmpdumpPathIn(app::programFolder());
    return path;
}

std::unique_ptr<framework::process::Process>& rtmpdumpProcess() {
    static std::unique_ptr<framework::process::Process> process;
    return process;
}

std::vector<std::string> RtmpdumpArguments(const std::string& url, const std::string& file) {
    // The leading empty argument is part of the tool's expected command line; rtmpdump ignores
    // it. The file and the URL stay one argument each whatever they hold.
    return {"", "-o", file, "-r", url, "-v"};
}

bool StartRtmpDump(const std::string& url, const std::string& file, boost::system::error_code& ec) {
    CaptureScope scope;
    writeLog(CaptureLog(), 4, "[StartRtmpDump] entry");
    auto& process = rtmpdumpProcess();
    process = std::make_unique<framework::process::Process>();

    framework::process::ProcessOptions options;
    options.args = RtmpdumpArguments(url, file);
    options.wait = false;
    // A program killed outright (SIGKILL, a crash) cannot stop its capture; the tool then gets
    // SIGTERM from the kernel, finishes its file and ends rather than recording on unowned.
    // Started from the user-interface thread (the main thread), which lives as long as the
    // program does.
    options.endWithParent = true;
    process->open(rtmpdumpPath(), options, ec, true);
    if (!ec) {
        writeLog(CaptureLog(), 4, "[StartRtmpDump] open ok.");
        return true;
    }
    const std::string message = ec.message();
    writeLog(CaptureLog(), 4, "[StartRtmpDump] open failed: ", message);
    return false;
}

bool StartRtmpDump(const std::string& url, const std::string& file) {
    boost::system::error_code ec;
    return StartRtmpDump(url, file, ec);
}

bool StopRtmpDump() {
    CaptureScope scope;
    auto& process = rtmpdumpProcess();
    if (!process) return true;
    boost::system::error_code ec;
    process->status(0, ec);
    AskToFinish(*process);

    if (!process->timed_join(kStopWaitMs, ec)) {
        writeLog(CaptureLog(), 4, "[stop] timed_join ok");
    } else {
        const std::string message = ec.message();
        writeLog(CaptureLog(), 0, "[stop] timed_join error ec = ", message);
    }
    if (!process->kill(ec)) {
        writeLog(CaptureLog(), 4, "[stop] kill ok");
    } else {
        const std::string message = ec.message();
        writeLog(CaptureLog(), 0, "[stop] kill error ec = ", message);
    }
    if (!process->close(ec)) {
        writeLog(CaptureLog(), 4, "[stop] close ok");
    } else {
        const std::string message = ec.message();
        writeLog(CaptureLog(), 0, "[stop] close error ec = ", message);
    }
    return true;
}

}  // namespace capture
