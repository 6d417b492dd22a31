#include "window/capture_panel.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "presentation/analysis_session.h"
#include "window/hand_over.h"
#include "window/qt_text.h"
#include "window/widgets/path_edit.h"

CapturePanel::CapturePanel(const std::string& dataFolder, HandOver& handOver,
                           presentation::AnalysisSession& session)
    : m_handOver(handOver), m_session(session), m_capture(dataFolder, callbacks()) {}

capture::CaptureController::Callbacks CapturePanel::callbacks() {
    // Both arrive on the watcher's thread and are handed to this one.
    return {[this](std::uint64_t id, std::string text) {
                m_handOver.post(
                    [this, id, size = QString::fromStdString(text)] { showSize(id, size); });
            },
            [this](std::uint64_t id) {
                m_handOver.post([this, id] { apply(m_capture.ToolEnded(id)); });
            }};
}

std::string CapturePanel::pathText() const {
    return QFile::encodeName(m_controls.pathEdit->text()).toStdString();
}

void CapturePanel::notify() {
    if (!capture::CaptureController::HidesSizeLabels(pathText())) return;
    m_controls.sizeLabel->hide();
    m_controls.sizeCaption->hide();
}

void CapturePanel::start() {
    apply(m_capture.Start(pathText()));
}

void CapturePanel::stop() {
    apply(m_capture.Stop());
}

void CapturePanel::apply(const capture::CaptureStep& step) {
    const Controls& c = m_controls;
    if (step.controls) {
        const capture::CaptureControls& controls = *step.controls;
        c.pathEdit->setEnabled(controls.pathBoxEnabled);
        c.startButton->setVisible(controls.startShown);
        c.stopButton->setVisible(controls.stopShown);
        if (controls.sizeLabelsShown) {
            c.sizeLabel->setVisible(*controls.sizeLabelsShown);
            c.sizeCaption->setVisible(*controls.sizeLabelsShown);
        }
        if (controls.sizeText) c.sizeLabel->setText(QString::fromStdString(*controls.sizeText));
    }
    if (step.captureFilePath) m_session.setCaptureFilePath(*step.captureFilePath);
    if (!step.message.empty()) emit message(FromUtf8(step.message));
    emit stepApplied();
}

void CapturePanel::showSize(std::uint64_t captureId, const QString& sizeText) {
    if (m_capture.IsCurrentCapture(captureId)) m_controls.sizeLabel->setText(sizeText);
}
