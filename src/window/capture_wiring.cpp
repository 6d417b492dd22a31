// The window's capture buttons, the size labels and the notifications that hide them: the
// capture controller decides, this puts its steps into the controls.

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "window/qt_text.h"
#include "window/vexlordlg.h"
#include "window/widgets/path_edit.h"

capture::CaptureController::Callbacks CVexlorDlg::CaptureCallbacks() {
    // Both arrive on the watcher's thread and are handed to this one.
    return {[this](std::uint64_t id, std::string text) {
                // The text is converted before posting, so the queued call owns its copy and needs
                // nothing from the watcher's thread.
                m_handOver.post([this, id, size = QString::fromStdString(text)] {
                    WatchCaptureFile(id, size);
                });
            },
            [this](std::uint64_t id) {
                m_handOver.post([this, id] { ApplyCaptureStep(m_capture.ToolEnded(id)); });
            }};
}

void CVexlorDlg::OnNotify() {
    // The path is turned into the file system's own encoding, the same form that OnRtmpStart hands
    // to the controller.
    if (!capture::CaptureController::HidesSizeLabels(
            QFile::encodeName(m_controls.pathEdit->text()).toStdString())) {
        return;
    }
    m_controls.sizeLabel->hide();
    m_controls.sizeCaption->hide();
}

void CVexlorDlg::OnRtmpStart() {
    ApplyCaptureStep(m_capture.Start(QFile::encodeName(m_controls.pathEdit->text()).toStdString()));
}

void CVexlorDlg::OnRtmpStop() {
    ApplyCaptureStep(m_capture.Stop());
}

void CVexlorDlg::ApplyCaptureStep(const capture::CaptureStep& step) {
    const MainControls& c = m_controls;
    // Each optional part of a step that is unset leaves its controls as they are.
    if (step.controls) {
        const capture::CaptureControls& controls = *step.controls;
        c.pathEdit->setEnabled(controls.pathBoxEnabled);
        c.rtmpStartButton->setVisible(controls.startShown);
        c.rtmpStopButton->setVisible(controls.stopShown);
        // Two questions: whether the step says anything about the labels, and then whether they
        // show. A set false hides them.
        if (controls.sizeLabelsShown) {
            c.sizeLabel->setVisible(*controls.sizeLabelsShown);
            c.sizeCaption->setVisible(*controls.sizeLabelsShown);
        }
        if (controls.sizeText) c.sizeLabel->setText(QString::fromStdString(*controls.sizeText));
    }
    if (step.captureFilePath) m_session.setCaptureFilePath(*step.captureFilePath);
    // The message comes after the controls and the path, because a message box runs its own event
    // loop, in which other slots may already use them.
    if (!step.message.empty()) showMessage(FromUtf8(step.message));
    // Called after every step, a start included; it ends the follow only if a capture is being
    // followed and is no longer capturing.
    CaptureStopped();
}

void CVexlorDlg::WatchCaptureFile(std::uint64_t captureId, const QString& sizeText) {
    // A size posted by an earlier capture can still be queued when a new one starts; its id no
    // longer matches and it is dropped.
    if (m_capture.IsCurrentCapture(captureId)) m_controls.sizeLabel->setText(sizeText);
}
