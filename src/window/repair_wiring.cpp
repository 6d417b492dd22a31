// "Save repaired copy…": the window asks where, shows the repair's progress and its outcome; the
// repair itself is the UI-free one vexlor-cli --repair runs.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>

#include "dialogs/checkdlg.h"
#include "repair/repair.h"
#include "repair/repair_texts.h"
#include "window/qt_text.h"
#include "window/vexlordlg.h"

namespace {

// How often the repair's progress is shown while it runs.
constexpr int kRepairProgressIntervalMs = 100;

CVexlorDlg::SavePathHook& SavePathHookSlot() {
    static CVexlorDlg::SavePathHook hook;
    return hook;
}

}  // namespace

void CVexlorDlg::setSavePathHook(SavePathHook hook) {
    SavePathHookSlot() = std::move(hook);
}

QString CVexlorDlg::AskRepairPath(const QString& suggested) {
    if (const SavePathHook& hook = SavePathHookSlot()) return hook(suggested);
    return QFileDialog::getSaveFileName(this, FromUtf8(repair::RepairSaveTitle()), suggested,
                                        QStringLiteral("FLV (*.flv);;* (*)"));
}

void CVexlorDlg::ShowRepairProgress(std::int64_t done, std::int64_t total) {
    if (m_progressClock.elapsed() < kRepairProgressIntervalMs || total <= 0) return;
    const int maximum = m_controls.analysisProgress->maximum();
    m_controls.analysisProgress->setValue(
        static_cast<int>(std::min(done, total) * maximum / total));
    // Paints the window; clicks and keys wait until the repair has ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_progressClock.restart();
}

void CVexlorDlg::OnRepair() {
    const std::string input = m_session.filePath();
    if (input.empty() || m_analysing) return;
    const QString chosen =
        AskRepairPath(QFile::decodeName(repair::SuggestedRepairPath(input).c_str()));
    if (chosen.isEmpty()) return;

    BeginAnalysisFeedback();
    const repair::RepairResult result = repair::RepairFLVFile(
        input, QFile::encodeName(chosen).toStdString(), {},
        [this](std::int64_t done, std::int64_t total) { ShowRepairProgress(done, total); });
    const bool closeAsked = EndAnalysisFeedback();

    showMessage(FromUtf8(repair::RepairMessageText(result)));
    if (result.written && !result.changes.empty()) {
        CCheckDlg changes(result.changes, result.errorCount(), result.warningCount(), this);
        changes.setWindowTitle(FromUtf8(repair::RepairDialogTitle()));
        changes.exec();
    }
    if (closeAsked) close();
}
