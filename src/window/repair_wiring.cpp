// "Save repaired copy…": the window asks where, shows the repair's progress and its outcome; the
// repair itself is the UI-free one vexlor-cli --repair runs.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QProgressBar>
#include <QPushButton>

#include "dialogs/checkdlg.h"
#include "dialogs/repair_save_dialog.h"
#include "presentation/texts/check_rows.h"
#include "repair/repair.h"
#include "repair/repair_texts.h"
#include "window/models/tag_list_model.h"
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
    const std::string input = m_session.filePath();
    // The input itself is refused in the dialog, once, before it would ask to replace it.
    RepairSaveDialog dialog(
        this, FromUtf8(repair::RepairSaveTitle()), suggested, [this, input](const QString& path) {
            const std::string chosen = QFile::encodeName(path).toStdString();
            if (!repair::IsSameFile(input, chosen)) return false;
            showMessage(FromUtf8(repair::OverInputText(chosen, engine::CurrentUiLanguage())));
            return true;
        });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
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
        // The changes name the rows of the list where they lie in a listed tag.
        std::vector<engine::CheckFinding> named = result.changes;
        presentation::NameTagRows(named, m_session.parser().segments(),
                                  static_cast<std::size_t>(m_tagListModel->rowCount()));
        CCheckDlg changes(std::move(named), result.errorCount(), result.warningCount(), this);
        changes.setWindowTitle(FromUtf8(repair::RepairDialogTitle()));
        changes.setSummary(FromUtf8(repair::RepairCountsText(result, engine::CurrentUiLanguage())));
        connect(&changes, &CCheckDlg::rowActivated, this, &CVexlorDlg::SelectRow);
        changes.exec();
    }
    if (closeAsked) close();
}
