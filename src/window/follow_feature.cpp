// The follow's steps on this thread, the newest row kept in view, the grid brought up to date at
// most once a second, and its end with one last walk.

#include "window/follow_feature.h"

#include <QAction>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <optional>
#include <utility>

#include "dialogs/checkdlg.h"
#include "dialogs/timelinedlg.h"
#include "presentation/texts/follow_texts.h"
#include "window/models/tag_list_model.h"
#include "window/qt_text.h"
#include "window/widgets/property_grid.h"

FollowFeature::FollowFeature(QWidget& window, presentation::AnalysisSession& session,
                             std::function<bool()> analysisRuns)
    : m_window(window), m_session(session), m_analysisRuns(std::move(analysisRuns)) {}

void FollowFeature::setUp() {
    m_action = new QAction(FromUtf8(presentation::FollowMenuText()), &m_window);
    m_action->setCheckable(true);
    m_action->setChecked(false);
    connect(m_action, &QAction::toggled, this, [this](bool checked) {
        if (!checked) end();
    });
    m_timer = new QTimer(this);
    m_timer->setInterval(presentation::kFollowIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &FollowFeature::onTimer);
}

bool FollowFeature::checked() const {
    return m_action && m_action->isChecked();
}

void FollowFeature::clearShownGrid() {
    m_shownMetaData.clear();
    m_shownStatistics.clear();
}

void FollowFeature::takeShownGrid() {
    m_shownMetaData = m_session.metaDataItems();
    m_shownStatistics = m_session.statisticsItems();
}

void FollowFeature::setTimelineDialog(CTimelineDlg* dialog) {
    m_timelineDialog = dialog;
}

void FollowFeature::beginAfterStart(bool capturesThisFile) {
    m_followingCapture = capturesThisFile;
    // Whatever the list showed before, a follow begins at its newest row: the user could not
    // scroll while the Start ran.
    m_keepsEnd = true;
    m_endValue = -1;
    showStep();
    if (!m_session.following()) return;
    // The limit or a tag that cannot be read may have ended the walk already.
    if (!m_session.walking()) {
        end();
        return;
    }
    m_timer->start();
}

void FollowFeature::onTimer() {
    // A message box of a step runs its own loop, in which this timer goes on.
    if (m_stepping || m_analysisRuns()) return;
    if (!m_session.following()) {
        m_timer->stop();
        return;
    }
    m_stepping = true;
    if (m_session.FollowStep()) showStep();
    m_stepping = false;
    // A file cut under the follow (its step said so) has nothing more to walk: the follow ends
    // with what it walked, as when Follow is unchecked. Nothing can come after the limit or a
    // tag that ended the walk either: the follow ends now, with its "Finish!", not at the next
    // Start.
    if (m_session.truncated() || (m_session.following() && !m_session.walking())) end();
}

void FollowFeature::showStep() {
    QScrollBar* bar = m_controls.tagList->verticalScrollBar();
    // The newest row stays in view until the user scrolls away from where the follow put the
    // list; back at the end, it follows again.
    if (m_keepsEnd && m_endValue >= 0 && bar->value() != m_endValue &&
        bar->value() < bar->maximum()) {
        m_keepsEnd = false;
    } else if (!m_keepsEnd && bar->value() >= bar->maximum()) {
        m_keepsEnd = true;
    }
    m_controls.tagListModel->flush();
    if (m_keepsEnd) {
        m_controls.tagList->scrollToBottom();
        m_endValue = bar->value();
    }
    // The grid is brought up to date at most once a second while following, in place; its last
    // state comes with the end of the follow.
    const bool gridDue = !m_session.following() || !m_gridClock.isValid() ||
                         m_gridClock.elapsed() >= presentation::kFollowGridIntervalMs;
    if (gridDue && (m_session.metaDataItems() != m_shownMetaData ||
                    m_session.statisticsItems() != m_shownStatistics)) {
        m_gridClock.start();
        refreshGrid();
    }
    if (m_timelineDialog && m_session.timeline())
        m_timelineDialog->setTimeline(*m_session.timeline(), !m_session.following());
    showFindings();
}

void FollowFeature::refreshGrid() {
    const auto items = [](const std::vector<presentation::GridItem>& from) {
        QList<PropertyGrid::Item> to;
        for (const presentation::GridItem& item : from) {
            to.append({FromUtf8(item.name), FromUtf8(presentation::GridValueText(item.value)),
                       FromUtf8(item.description)});
        }
        return to;
    };
    takeShownGrid();
    PropertyGrid& grid = *m_controls.propertyGrid;
    grid.refreshGroup(FromUtf8(presentation::kMetaDataGroup), items(m_shownMetaData));
    grid.refreshGroup(FromUtf8(presentation::kStatisticsGroup), items(m_shownStatistics));
}

void FollowFeature::end() {
    m_timer->stop();
    m_followingCapture = false;
    if (!m_session.following() || m_analysisRuns()) return;
    emit lastWalkBegins();
    m_session.EndFollow();
    bool closeAsked = false;
    emit lastWalkEnded(closeAsked);
    showStep();
    emit ended();
    if (closeAsked) m_window.close();
}

void FollowFeature::captureStepApplied(bool stillCapturing) {
    // The capture's file is complete: one last walk.
    if (m_followingCapture && !stillCapturing) end();
}

void FollowFeature::stop() {
    if (m_timer) m_timer->stop();
}

void FollowFeature::showCheck() {
    // While a follow runs: the findings so far, kept current while the dialog is open. The
    // dialog of a follow stands beside the window, which goes on following and stays usable;
    // the end of the follow brings it the final findings.
    if (m_checkDialog) {
        m_checkDialog->raise();
        m_checkDialog->activateWindow();
        return;
    }
    const std::optional<engine::StreamCheck> check = m_session.checkSoFar();
    if (!check) return;
    auto* findings =
        new CCheckDlg(check->findings(), check->errorCount(), check->warningCount(), &m_window);
    connect(findings, &CCheckDlg::rowActivated, this, &FollowFeature::rowActivated);
    if (!m_session.following()) {
        findings->exec();
        delete findings;
        return;
    }
    findings->setAttribute(Qt::WA_DeleteOnClose);
    findings->setModal(false);
    m_checkDialog = findings;
    findings->show();
}

void FollowFeature::showFindings() {
    if (!m_checkDialog) return;
    if (const std::optional<engine::StreamCheck> check = m_session.checkSoFar()) {
        m_checkDialog->setFindings(check->findings(), check->errorCount(), check->warningCount());
    }
}

void FollowFeature::closeFindings() {
    // Deleted on close, once the event loop comes to it; it is no longer the follow's now.
    if (m_checkDialog) m_checkDialog->close();
    m_checkDialog = nullptr;
}

CCheckDlg* FollowFeature::findings() const {
    return m_checkDialog;
}
