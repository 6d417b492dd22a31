#include "capture/capture_controller.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "capture/capture_log.h"
#include "capture/capture_url.h"
#include "capture/format_file_size.h"
#include "capture/http_file_name.h"
#include "capture/rtmpdump.h"

namespace capture {

namespace {

using framework::logger::writeLog;

// The output file of a capture URL, or nothing when the URL is not one.
std::optional<std::string> CaptureFileOf(const std::string& dataFolder, const std::string& url) {
    if (IsHttpUrl(url)) {
        const std::optional<std::string> name = HttpFileNameOf(url);
        if (!name) return std::nullopt;
        return dataFolder + *name;
    }
    const std::optional<std::string> streamName = StreamNameOf(url);
    if (!streamName) return std::nullopt;
    return CaptureFileIn(dataFolder, *streamName);
}

// What a failed HTTP capture leaves: its file only when it holds at least an FLV header.
void DropFileWithoutHeader(const std::string& file) {
    if (CaptureFileSize(file) >= kFlvHeaderSize) return;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace

CaptureController::CaptureController(std::string dataFolder, Callbacks callbacks)
    : m_dataFolder(std::move(dataFolder)), m_callbacks(std::move(callbacks)) {}

CaptureController::~CaptureController() {
    Close();
}

CaptureControls CaptureController::ControlsOf(CaptureState state) {
    CaptureControls controls;
    const bool capturing = state == CaptureState::Capturing;
    controls.pathBoxEnabled = !capturing;
    controls.startShown = !capturing;
    controls.stopShown = capturing;
    return controls;
}

bool CaptureController::HidesSizeLabels(std::string_view pathText) {
    return !NamesCapture(pathText);
}

std::string_view CaptureController::RunningMessage() const {
    return m_recorder == Recorder::Http ? engine::ResourceString(engine::ids::kHttpRunning)
                                        : engine::ResourceString(engine::ids::kRtmpRunning);
}

bool CaptureController::IsCurrentCapture(std::uint64_t captureId) const {
    return m_state == CaptureState::Capturing && captureId == m_captureId;
}

bool CaptureController::StartRecorder(Recorder recorder, const std::string& url,
                                      const std::string& file, std::string& message) {
    if (recorder == Recorder::Rtmpdump) {
        boost::system::error_code ec;
        if (StartRtmpDump(url, file, ec)) return true;
        message = std::string(engine::ResourceString(engine::ids::kRtmpStartFailed)) + ec.message();
        return false;
    }
    framework::logger::LogScope scope(framework::logger::LogManager::instance());
    writeLog(CaptureLog(), 4, "[StartHttpFlv] entry");
    auto download = std::make_unique<HttpFlvDownload>(url, file, m_httpOptions);
    std::string reason;
    if (!download->Start(reason)) {
        writeLog(CaptureLog(), 4, "[StartHttpFlv] open failed: ", reason);
        message = std::string(engine::ResourceString(engine::ids::kHttpFailed)) + reason;
        return false;
    }
    writeLog(CaptureLog(), 4, "[StartHttpFlv] open ok.");
    m_download = std::move(download);
    return true;
}

CaptureStep CaptureController::Start(const std::string& pathText) {
    CaptureStep step;
    const std::optional<std::string> file = CaptureFileOf(m_dataFolder, pathText);
    if (!file) {
        step.message = kInvalidUrlMessage;
        return step;
    }
    // One capture at a time: the window offers no start while one runs, but a second start must
    // not leave the first recorder running unowned.
    if (m_state == CaptureState::Capturing) EndCapture();

    // Neither rtmpdump nor the HTTP transfer creates folders.
    std::error_code ignored;
    std::filesystem::create_directories(m_dataFolder, ignored);

    // Stored before the recorder starts: Start with this URL then analyses this capture's
    // file, and says it cannot open it when the capture never began, rather than analysing an
    // earlier capture's file.
    m_captureFilePath = *file;
    step.captureFilePath = *file;
    const Recorder recorder = IsHttpUrl(pathText) ? Recorder::Http : Recorder::Rtmpdump;
    if (!StartRecorder(recorder, pathText, *file, step.message)) return step;
    m_recorder = recorder;
    m_state = CaptureState::Capturing;
    const std::uint64_t id = ++m_captureId;

    CaptureWatcher::Callbacks watch;
    watch.onSizeText = [callback = m_callbacks.onSizeText, id](std::string text) {
        if (callback) callback(id, std::move(text));
    };
    watch.onToolEnded = [callback = m_callbacks.onToolEnded, id] {
        if (callback) callback(id);
    };
    if (recorder == Recorder::Http) {
        // The watcher is joined before the transfer goes (EndCapture).
        m_captureThread = std::make_unique<CaptureWatcher>(
            *file, [download = m_download.get()] { return download->finished(); },
            std::move(watch));
    } else {
        const auto toolPid = static_cast<pid_t>(rtmpdumpProcess()->pid());
        m_captureThread = std::make_unique<CaptureWatcher>(*file, toolPid, std::move(watch));
    }

    CaptureControls controls = ControlsOf(CaptureState::Capturing);
    controls.sizeLabelsShown = true;
    // Before the recorder has written anything the size reads 0.
    controls.sizeText = FormatFileSize(0);
    step.controls = std::move(controls);
    return step;
}

CaptureStep CaptureController::EndCapture() {
    // The watcher goes first: it looks at the tool's id, which the stop sequence reaps, or at
    // the transfer, which goes with it.
    if (m_captureThread) {
        m_captureThread->Stop();
        m_captureThread->Join();
        m_captureThread.reset();
    }
    DownloadOutcome outcome;
    if (m_download) {
        m_download->Stop();
        outcome = m_download->outcome();
        m_download.reset();
        if (!outcome.reason.empty()) {
            framework::logger::LogScope scope(framework::logger::LogManager::instance());
            writeLog(CaptureLog(), outcome.end == DownloadEnd::Failed ? 0 : 4,
                     outcome.end == DownloadEnd::Failed ? "[stop] http failed: "
                                                        : "[stop] http stream ended: ",
                     outcome.reason);
        }
    } else {
        StopRtmpDump();
    }

    CaptureStep step;
    if (outcome.end == DownloadEnd::Failed) {
        DropFileWithoutHeader(m_captureFilePath);
        m_state = CaptureState::Idle;
        step.message =
            std::string(engine::ResourceString(engine::ids::kHttpFailed)) + outcome.reason;
    } else {
        m_state = CaptureState::Stopped;
    }
    CaptureControls controls = ControlsOf(m_state);
    // The recorder has ended, so this is the size of the whole capture.
    controls.sizeText = FormatFileSize(CaptureFileSize(m_captureFilePath));
    step.controls = std::move(controls);
    return step;
}

CaptureStep CaptureController::Stop() {
    if (m_state != CaptureState::Capturing) return {};
    return EndCapture();
}

CaptureStep CaptureController::ToolEnded(std::uint64_t captureId) {
    if (!IsCurrentCapture(captureId)) return {};
    CaptureStep step = EndCapture();
    if (step.message.empty()) {
        step.message = m_recorder == Recorder::Http
                           ? engine::ResourceString(engine::ids::kHttpEnded)
                           : engine::ResourceString(engine::ids::kRtmpEnded);
    }
    return step;
}

void CaptureController::Close() {
    if (m_state == CaptureState::Capturing) EndCapture();
}

}  // namespace capture
