#include "cli/cli_capture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "app/capture_setting.h"
#include "app/data_folder.h"
#include "app/termination_signals.h"
#include "capture/capture_controller.h"
#include "framework/configure/config_store.h"

namespace cli {

namespace {

// How often the wait looks at the tool's end; signals end it at once.
constexpr std::chrono::milliseconds kPollInterval{50};

// One write per line, so that lines from the watcher's thread never interleave.
void WriteSizeLine(std::string text) {
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::optional<std::string> CaptureStream(
    const std::string& url, std::uint32_t seconds, presentation::SessionListener& listener,
    bool quiet, const std::function<void(const std::string& file)>& whileCapturing) {
    // Before the tool starts: from here on an interrupt stops it instead of orphaning it.
    app::TerminationSignals signals;
    std::atomic<bool> toolEnded{false};
    capture::CaptureController::Callbacks callbacks;
    callbacks.onSizeText = [quiet](std::uint64_t, std::string text) {
        if (!quiet) WriteSizeLine(std::move(text));
    };
    callbacks.onToolEnded = [&toolEnded](std::uint64_t) { toolEnded.store(true); };
    capture::CaptureController controller(app::dataFolder(), std::move(callbacks));
    framework::configure::ConfigStore settings;
    capture::HttpOptions http;
    http.noMediaSeconds = app::NoMediaSeconds(settings, capture::kNoMediaSeconds);
    controller.setHttpOptions(std::move(http));

    capture::CaptureStep step = controller.Start(url);
    if (!step.message.empty()) listener.OnMessage(step.message);
    if (controller.state() != capture::CaptureState::Capturing) return std::nullopt;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!toolEnded.load()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) break;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        if (signals.Wait(std::min(left, kPollInterval))) break;
        if (whileCapturing) whileCapturing(controller.captureFilePath());
    }

    step = toolEnded.load() ? controller.ToolEnded(controller.captureId()) : controller.Stop();
    if (!quiet && step.controls && step.controls->sizeText) WriteSizeLine(*step.controls->sizeText);
    if (!step.message.empty()) listener.OnMessage(step.message);
    // An HTTP capture that failed leaves the controller idle: nothing to analyse.
    if (controller.state() == capture::CaptureState::Idle) return std::nullopt;
    return controller.captureFilePath();
}

}  // namespace cli
