#pragma once
// The window's capture: its start and stop buttons, the size labels and the notifications that
// hide them. The capture controller decides; this object owns it and puts its steps into the
// controls it was given.

#include <QObject>
#include <QString>
#include <cstdint>
#include <string>

#include "capture/capture_controller.h"

class HandOver;
class PathEdit;
class QLabel;
class QPushButton;

namespace presentation {
class AnalysisSession;
}  // namespace presentation

class CapturePanel : public QObject {
    Q_OBJECT

public:
    // The controls of the running layout; they exist from OnInitDialog on.
    struct Controls {
        PathEdit* pathEdit = nullptr;
        QPushButton* startButton = nullptr;
        QPushButton* stopButton = nullptr;
        QLabel* sizeLabel = nullptr;
        QLabel* sizeCaption = nullptr;
    };

    // The watcher reports on its own thread; `handOver` brings its reports to this one, and must
    // outlive the capture (close() ends it).
    CapturePanel(const std::string& dataFolder, HandOver& handOver,
                 presentation::AnalysisSession& session);

    void setControls(const Controls& controls) { m_controls = controls; }

    // The start button, with the path box's text, and the stop button.
    void start();
    void stop();
    // A notification of a child control: the size labels hide unless the path box names a
    // capture.
    void notify();
    // Ends a running capture, as the window's end does.
    void close() { m_capture.Close(); }

    const capture::CaptureController& controller() const { return m_capture; }
    void setHttpOptions(capture::HttpOptions options) {
        m_capture.setHttpOptions(std::move(options));
    }

signals:
    // What the capture says to the user, in a modal OK box.
    void message(const QString& text);
    // A step was put into the controls (the capture may have ended with it).
    void stepApplied();

private:
    capture::CaptureController::Callbacks callbacks();
    void apply(const capture::CaptureStep& step);
    // The watcher's size text of capture `captureId`, handed to this thread.
    void showSize(std::uint64_t captureId, const QString& sizeText);
    std::string pathText() const;

    HandOver& m_handOver;
    presentation::AnalysisSession& m_session;
    Controls m_controls;
    capture::CaptureController m_capture;
};
