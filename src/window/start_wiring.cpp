// Start: the views emptied, the analysis run with the window's feedback, the grid filled from the
// session's items, and the follow begun when Follow is checked.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

#include "hexview/hex_view.h"
#include "window/models/tag_list_model.h"
#include "window/qt_text.h"
#include "window/vexlordlg.h"
#include "window/widgets/path_edit.h"

void CVexlorDlg::StartWith(const QString& path) {
    m_controls.pathEdit->setText(path);
    OnStart();
}

void CVexlorDlg::OnStart() {
    if (m_analysing) return;
    // The follow of the previous Start ends here, with its last walk.
    m_follow.end();
    m_follow.closeFindings();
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

    const bool follow = m_follow.checked();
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
    m_follow.takeShownGrid();
    m_hexPanel.showLoad();
    ShowInfoGroups();
    if (follow) {
        m_follow.beginAfterStart(
            !m_session.filePath().empty() && m_session.filePath() == m_session.captureFilePath() &&
            m_capturePanel.controller().state() == capture::CaptureState::Capturing);
    }
    if (closeAsked) close();
}

void CVexlorDlg::ResetViews() {
    m_controls.propertyGrid->removeAll();
    // A new list opens at its first row, wherever the previous one was scrolled to.
    m_controls.tagList->scrollToTop();
    m_metaGroup = PropertyGrid::createGroup(FromUtf8(presentation::kMetaDataGroup));
    m_statsGroup = PropertyGrid::createGroup(FromUtf8(presentation::kStatisticsGroup));
    m_tagListModel->clear();
    m_follow.clearShownGrid();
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
    AddInfoItems(m_session.metaDataItems());
}

void CVexlorDlg::FillStatistics() {
    AddInfoItems(m_session.statisticsItems());
}

void CVexlorDlg::ShowInfoGroups() {
    if (m_metaGroup) m_controls.propertyGrid->addGroup(std::move(m_metaGroup));
    if (m_statsGroup) m_controls.propertyGrid->addGroup(std::move(m_statsGroup));
}

void CVexlorDlg::OnMessage(std::string_view text) {
    // A message of the analysis ("Finish!", "error: file size = 0") is its outcome, and the
    // progress bar would stand behind it; the walk shows the bar again should it go on.
    m_controls.analysisProgress->hide();
    // The end of a follow says "Finish!" once its findings are final: they are shown with it.
    m_follow.showFindings();
    showMessage(FromUtf8(text));
}
