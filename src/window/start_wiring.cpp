// Start: the views emptied, the analysis run with the window's feedback (its progress bar and
// repaints while the walk runs), and the grid filled from the session's items.

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "hexview/hex_view.h"
#include "window/models/tag_list_model.h"
#include "window/qt_text.h"
#include "window/vexlordlg.h"
#include "window/widgets/path_edit.h"

namespace {

// While an analysis runs, the window is repainted at most this often.
constexpr int kProgressIntervalMs = 50;
// ... and the clock is read once every this many rows: reading it for each row cost more than a
// row's own work on a long walk, and beyond this its cost is nothing. A walk of large tags from
// a slow disk still gets this many rows within the interval or not far past it.
constexpr std::uint32_t kRowsPerClockRead = 1024;

}  // namespace

void CVexlorDlg::StartWith(const QString& path) {
    m_controls.pathEdit->setText(path);
    OnStart();
}

void CVexlorDlg::OnStart() {
    if (m_analysing) return;
    // The follow of the previous Start ends here, with its last walk.
    EndFollow();
    CloseFollowFindings();
    const MainControls& c = m_controls;
    m_hexPanel.newStart();

    ResetViews();
    presentation::StartOptions options;
    options.pathText = QFile::encodeName(c.pathEdit->text()).toStdString();
    options.outputVideo = c.videoOutCheck->isChecked();
    options.outputAudio = c.audioOutCheck->isChecked();
    options.limitItems = c.limitCheck->isChecked();
    options.hexLoading = presentation::HexLoading::Background;
    options.check = true;
    options.timeline = true;
    options.regularFileOnly = true;

    const bool follow = m_followAction->isChecked();
    BeginAnalysisFeedback();
    const presentation::StartOutcome outcome =
        follow ? m_session.BeginFollow(options) : m_session.Start(options);
    const bool closeAsked = EndAnalysisFeedback();
    m_checkAction->setEnabled(m_session.check() != nullptr);
    m_repairAction->setEnabled(m_session.check() != nullptr);
    m_detailsAction->setEnabled(m_session.rows().rowCount() > 0);
    m_timelineAction->setEnabled(m_session.timeline() != nullptr);
    if (outcome == presentation::StartOutcome::EmptyFile) {
        if (closeAsked) close();
        return;
    }

    FillMetaData();
    FillStatistics();
    c.audioAnalysisButton->show();
    c.videoAnalysisButton->show();
    c.showAllButton->show();
    ShowHexLoad();
    ShowInfoGroups();
    if (follow) BeginFollowAfterStart();
    if (closeAsked) close();
}

void CVexlorDlg::ResetViews() {
    m_controls.propertyGrid->removeAll();
    // A new list opens at its first row, wherever the previous one was scrolled to.
    m_controls.tagList->scrollToTop();
    m_metaGroup = PropertyGrid::createGroup(FromUtf8(presentation::kMetaDataGroup));
    m_statsGroup = PropertyGrid::createGroup(FromUtf8(presentation::kStatisticsGroup));
    m_tagListModel->clear();
    m_shownMetaData.clear();
    m_shownStatistics.clear();
}

void CVexlorDlg::AddInfoItem(const QString& group, const QString& name, const QString& value,
                             const QString& description) {
    QStandardItem* target = nullptr;
    if (group == FromUtf8(presentation::kMetaDataGroup)) target = m_metaGroup.get();
    if (group == FromUtf8(presentation::kStatisticsGroup)) target = m_statsGroup.get();
    if (target) PropertyGrid::addItem(*target, name, value, description);
}

void CVexlorDlg::AddInfoItems(const std::vector<presentation::GridItem>& items) {
    for (const presentation::GridItem& item : items) {
        AddInfoItem(FromUtf8(item.group), FromUtf8(item.name),
                    FromUtf8(presentation::GridValueText(item.value)), FromUtf8(item.description));
    }
}

void CVexlorDlg::FillMetaData() {
    m_shownMetaData = m_session.metaDataItems();
    AddInfoItems(m_shownMetaData);
}

void CVexlorDlg::FillStatistics() {
    m_shownStatistics = m_session.statisticsItems();
    AddInfoItems(m_shownStatistics);
}

void CVexlorDlg::RefreshInfoGroups() {
    const auto items = [](const std::vector<presentation::GridItem>& from) {
        QList<PropertyGrid::Item> to;
        for (const presentation::GridItem& item : from) {
            to.append({FromUtf8(item.name), FromUtf8(presentation::GridValueText(item.value)),
                       FromUtf8(item.description)});
        }
        return to;
    };
    m_shownMetaData = m_session.metaDataItems();
    m_shownStatistics = m_session.statisticsItems();
    PropertyGrid& grid = *m_controls.propertyGrid;
    grid.refreshGroup(FromUtf8(presentation::kMetaDataGroup), items(m_shownMetaData));
    grid.refreshGroup(FromUtf8(presentation::kStatisticsGroup), items(m_shownStatistics));
}

void CVexlorDlg::ShowInfoGroups() {
    if (m_metaGroup) m_controls.propertyGrid->addGroup(std::move(m_metaGroup));
    if (m_statsGroup) m_controls.propertyGrid->addGroup(std::move(m_statsGroup));
}

void CVexlorDlg::BeginAnalysisFeedback() {
    m_analysing = true;
    m_progressFileSize = -1;
    m_controls.startButton->setEnabled(false);
    if (QAction* browse = m_controls.pathEdit->browseAction()) browse->setEnabled(false);
    m_controls.analysisProgress->setValue(0);
    m_controls.analysisProgress->show();
    m_busy.begin();
    m_progressClock.start();
    m_rowsSinceClockRead = 0;
}

void CVexlorDlg::OnRowAdded(std::int32_t row) {
    m_tagListModel->rowAdded(row);
    // A follow step shows its rows when it has walked them.
    if (!m_analysing || ++m_rowsSinceClockRead < kRowsPerClockRead) return;
    m_rowsSinceClockRead = 0;
    if (m_progressClock.elapsed() >= kProgressIntervalMs) ShowAnalysisProgress();
}

void CVexlorDlg::ShowAnalysisProgress() {
    if (m_progressFileSize < 0) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(m_session.filePath(), error);
        m_progressFileSize = error ? 0 : static_cast<std::int64_t>(size);
    }
    const engine::SegmentList& segments = m_session.parser().segments();
    const std::int64_t walked = segments.empty() ? 0 : segments.back().endPos + 1;
    if (m_progressFileSize > 0) {
        const int maximum = m_controls.analysisProgress->maximum();
        m_controls.analysisProgress->setValue(static_cast<int>(
            std::min<std::int64_t>(walked, m_progressFileSize) * maximum / m_progressFileSize));
    }
    m_controls.analysisProgress->show();
    // Paints the window and the rows so far; clicks and keys wait until the analysis has ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_progressClock.restart();
}

bool CVexlorDlg::EndAnalysisFeedback() {
    m_tagListModel->flush();
    m_controls.analysisProgress->hide();
    m_controls.startButton->setEnabled(true);
    if (QAction* browse = m_controls.pathEdit->browseAction()) browse->setEnabled(true);
    m_analysing = false;
    return m_busy.end();
}

void CVexlorDlg::OnMessage(std::string_view text) {
    // A message of the analysis ("Finish!", "error: file size = 0") is its outcome, and the
    // progress bar would stand behind it; the walk shows the bar again should it go on.
    m_controls.analysisProgress->hide();
    // The end of a follow says "Finish!" once its findings are final: they are shown with it.
    ShowFollowFindings();
    showMessage(FromUtf8(text));
}
