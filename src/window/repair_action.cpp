#include "window/repair_action.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProgressBar>
#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/checkdlg.h"
#include "dialogs/repair_save_dialog.h"
#include "presentation/analysis_session.h"
#include "presentation/texts/check_rows.h"
#include "repair/repair_texts.h"
#include "window/qt_text.h"

namespace {

// How often the repair's progress is shown while it runs.
constexpr int kRepairProgressIntervalMs = 100;

RepairAction::SavePathHook& SavePathHookSlot() {
    static RepairAction::SavePathHook hook;
    return hook;
}

}  // namespace

void RepairAction::setSavePathHook(SavePathHook hook) {
    SavePathHookSlot() = std::move(hook);
}

RepairAction::RepairAction(QWidget& window, const presentation::AnalysisSession& session)
    : m_window(window), m_session(session) {}

QString RepairAction::askPath() {
    const std::string input = m_session.filePath();
    const QString suggested = QFile::decodeName(repair::SuggestedRepairPath(input).c_str());
    if (const SavePathHook& hook = SavePathHookSlot()) return hook(suggested);
    // The input itself is refused in the dialog, once, before it would ask to replace it.
    RepairSaveDialog dialog(
        &m_window, FromUtf8(repair::RepairSaveTitle()), suggested,
        [this, input](const QString& path) {
            const std::string chosen = QFile::encodeName(path).toStdString();
            if (!repair::IsSameFile(input, chosen)) return false;
            emit message(FromUtf8(repair::OverInputText(chosen, engine::CurrentUiLanguage())));
            return true;
        });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

repair::RepairResult RepairAction::run(const QString& chosen) {
    m_clock.start();
    return repair::RepairFLVFile(
        m_session.filePath(), QFile::encodeName(chosen).toStdString(), {},
        [this](std::int64_t done, std::int64_t total) { showProgress(done, total); });
}

void RepairAction::showProgress(std::int64_t done, std::int64_t total) {
    if (m_clock.elapsed() < kRepairProgressIntervalMs || total <= 0) return;
    const int maximum = m_progress->maximum();
    m_progress->setValue(static_cast<int>(std::min(done, total) * maximum / total));
    // Paints the window; clicks and keys wait until the repair has ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_clock.restart();
}

void RepairAction::showOutcome(const repair::RepairResult& result, std::size_t listedRows) {
    emit message(FromUtf8(repair::RepairMessageText(result)));
    if (!result.written || result.changes.empty()) return;
    // The changes name the rows of the list where they lie in a listed tag.
    std::vector<engine::CheckFinding> named = result.changes;
    presentation::NameTagRows(named, m_session.parser().segments(), listedRows);
    CCheckDlg changes(std::move(named), result.errorCount(), result.warningCount(), &m_window);
    changes.setWindowTitle(FromUtf8(repair::RepairDialogTitle()));
    changes.setSummary(FromUtf8(repair::RepairCountsText(result, engine::CurrentUiLanguage())));
    connect(&changes, &CCheckDlg::rowActivated, this, &RepairAction::rowActivated);
    changes.exec();
}
