#include "capture/capture_controller.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "capture/capture_url.h"
#include "capture/format_file_size.h"
#include "capture/rtmpdump.h"

namespace capture {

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
    return !BeginsWithRtmp(pathText);
}

bool CaptureController::IsCurrentCapture(std::uint64_t captureId) const {
    return m_state == CaptureState::Capturing && captureId == m_captureId;
}

CaptureStep CaptureController::Start(const std::string& pathText) {
    CaptureStep step;
    const std::optional<std::string> streamName = StreamNameOf(pathText);
    if (!streamName) {
        step.message = kInvalidUrlMessage;
        return step;
    }
    // One capture at a time: the window offers no start while one runs, but a second start must
    // not leave the first tool running unowned.
    if (m_state == CaptureState::Capturing) EndCapture();

    const std::string file = CaptureFileIn(m_dataFolder, *streamName);
    // rtmpdump does not create folders; without this its file cannot be opened and it ends.
    std::error_code ignored;
    std::filesystem::create_directories(m_dataFolder, ignored);

    // Stored before the tool starts: Start with this URL then analyses this capture's file,
    // and says it cannot open it when the capture never began, rather than analysing an
    // earlier capture's file.
    m_captureFilePath = file;
    step.captureFilePath = file;
    boost::system::error_code ec;
    if (!StartRtmpDump(pathText, file, ec)) {
        step.message = std::string(kStartFailedMessage) + ec.message();
        return step;
    }
    m_state = CaptureState::Capturing;
    const std::uint64_t id = ++m_captureId;

    CaptureWatcher::Callbacks watch;
    watch.onSizeText = [callback = m_callbacks.onSizeText, id](std::string text) {
        if (callback) callback(id, std::move(text));
    };
    watch.onToolEnded = [callback = m_callbacks.onToolEnded, id] {
        if (callback) callback(id);
    };
    const auto toolPid = static_cast<pid_t>(rtmpdumpProcess()->pid());
    m_captureThread = std::make_unique<CaptureWatcher>(file, toolPid, std::move(watch));

    CaptureControls controls = ControlsOf(CaptureState::Capturing);
    controls.sizeLabelsShown = true;
    // Before the tool has created its file the size reads 0.
    controls.sizeText = FormatFileSize(0);
    step.controls = std::move(controls);
    return step;
}

CaptureStep CaptureController::EndCapture() {
    // The watcher goes first: it looks at the tool's id, which the stop sequence reaps.
    if (m_captureThread) {
        m_captureThread->Stop();
        m_captureThread->Join();
        m_captureThread.reset();
    }
    StopRtmpDump();
    m_state = CaptureState::Stopped;

    CaptureStep step;
    CaptureControls controls = ControlsOf(CaptureState::Stopped);
    // The tool has ended, so this is the size of the whole capture.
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
    step.message = kToolEndedMessage;
    return step;
}

void CaptureController::Close() {
    if (m_state == CaptureState::Capturing) EndCapture();
}

}  // namespace capture
