#pragma once
// The capture commands without their widgets: what start, stop, the recording's own end and the
// window's notifications do, for an RTMP URL (rtmpdump) and an HTTP-FLV URL (libcurl) alike, and
// every text and control state they leave for the window (and for vexlor-cli, which shows the same
// texts on standard error).
//
//   capture::CaptureController capture(app::dataFolder(), {onSizeText, onToolEnded});
//   Apply(capture.Start(pathBoxText));            // capture start button
//   Apply(capture.Stop());                         // capture stop button
//   Apply(capture.ToolEnded(id));                  // onToolEnded(id), handed to this thread
//   if (capture.IsCurrentCapture(id)) label = text; // onSizeText(id, text), the same way
//   capture.Close();                               // the window closes / the program ends
//
// Every member runs on one thread (the window's user-interface thread); the callbacks run on
// the watcher's thread, with copies. After Stop, ToolEnded or Close no callback of that capture
// runs any more, and none at all once the controller is destroyed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "capture/capture_watcher.h"
#include "capture/http_flv_download.h"
#include "engine/resource_strings.h"

namespace capture {

// The window shows the capture's messages (engine::ids::kRtmpRunning to kHttpEnded, the same in
// both languages) in a modal OK box.

enum class CaptureState {
    Idle,       // since start-up, after a start that did not get going, or after an HTTP
                // capture that failed
    Capturing,  // the tool runs and the watcher reports
    Stopped,    // by the stop button, or the tool ended by itself
};

// The states of the capture's controls.
struct CaptureControls {
    bool pathBoxEnabled = true;  // the path box; disabled exactly while capturing
    bool startShown = true;      // the capture start button
    bool stopShown = false;      // the capture stop button, at the start button's place
    // The downloaded size and its caption: shown or hidden; nothing leaves them as they are.
    std::optional<bool> sizeLabelsShown;
    // The new text of the downloaded size; nothing leaves it as it is.
    std::optional<std::string> sizeText;
};

// What one command leaves for the window: first apply `controls` (when there are any), then
// show `message` (when not empty) in a modal OK box.
struct CaptureStep {
    std::optional<CaptureControls> controls;  // nothing: no control changes
    std::string message;
    // Set by every start of a valid URL, before the tool is started and whether it starts or
    // not: the file that Start with "rtmp..." in the path box now analyses
    // (AnalysisSession::setCaptureFilePath).
    std::optional<std::string> captureFilePath;
};

class CaptureController {
public:
    struct Callbacks {
        // Every 500 ms while capturing: the formatted size of the output file ("0B" before it
        // exists). Drop calls whose id is no longer IsCurrentCapture.
        std::function<void(std::uint64_t captureId, std::string sizeText)> onSizeText;
        // The tool or the HTTP transfer ended by itself (stream over, server gone, an HTTP
        // failure): call ToolEnded(captureId).
        std::function<void(std::uint64_t captureId)> onToolEnded;
    };

    // The output files go to `dataFolder` (ending in a separator); it is created if need be.
    CaptureController(std::string dataFolder, Callbacks callbacks);
    // Close().
    ~CaptureController();
    CaptureController(const CaptureController&) = delete;
    CaptureController& operator=(const CaptureController&) = delete;

    // The capture start button, with the path box's text. "http://" and "https://" record
    // over HTTP into the file HttpFileNameOf names; any other text that begins with "rtmp" and
    // has a stream name runs rtmpdump. Anything else (or an HTTP URL libcurl cannot parse)
    // gives kInvalidUrlMessage and changes nothing. A tool that cannot be started gives
    // kRtmpStartFailed with the reason, an HTTP file that cannot be created
    // kHttpFailed with it; both leave the state as it was but for the capture file,
    // which names this start's file already. Otherwise the state is Capturing.
    CaptureStep Start(const std::string& pathText);

    // The capture stop button: ends the watcher and the tool. Stopped, with the final size.
    // No controls when nothing was capturing.
    CaptureStep Stop();

    // onToolEnded of capture `captureId`: as Stop, and kRtmpEnded (kHttpEnded
    // for HTTP). Nothing at all when that capture is no longer the running one (stopped
    // meanwhile).
    //
    // An HTTP capture that failed (an HTTP error, a connection, name or TLS failure, a body
    // that is not FLV) ends here or in Stop with kHttpFailed and the reason instead, and
    // the state is Idle again; its file is removed unless it holds at least an FLV header.
    CaptureStep ToolEnded(std::uint64_t captureId);

    // The window closes or the program ends: a running capture stops as with Stop, so no
    // child outlives the program and no callback reaches a window that is going.
    void Close();

    // The window's notification hook: whether the downloaded size and its caption hide, which
    // they do whenever the path box does not hold an RTMP or HTTP URL (NamesCapture).
    static bool HidesSizeLabels(std::string_view pathText);

    // Whether `captureId` is the capture that runs now.
    bool IsCurrentCapture(std::uint64_t captureId) const;

    // The message of a file dropped while this capture runs.
    std::string_view RunningMessage() const;

    // How the HTTP captures that start from now on connect (a CA file for https).
    void setHttpOptions(HttpOptions options) { m_httpOptions = std::move(options); }

    CaptureState state() const { return m_state; }
    // The id of the latest capture start, 0 before the first.
    std::uint64_t captureId() const { return m_captureId; }
    // The output file of the latest start of a valid URL; empty until the first.
    const std::string& captureFilePath() const { return m_captureFilePath; }

    // The controls of a state (sizeLabelsShown and sizeText left as they are).
    static CaptureControls ControlsOf(CaptureState state);

private:
    enum class Recorder { Rtmpdump, Http };

    // Starts the recorder of `url` into `file`; false with the message when it did not start.
    bool StartRecorder(Recorder recorder, const std::string& url, const std::string& file,
                       std::string& message);
    CaptureStep EndCapture();

    std::string m_dataFolder;
    Callbacks m_callbacks;
    CaptureState m_state = CaptureState::Idle;
    std::uint64_t m_captureId = 0;
    std::string m_captureFilePath;
    Recorder m_recorder = Recorder::Rtmpdump;  // of the latest capture that started
    HttpOptions m_httpOptions;
    std::unique_ptr<HttpFlvDownload> m_download;  // the running HTTP capture's transfer
    std::unique_ptr<CaptureWatcher> m_captureThread;
};

}  // namespace capture
