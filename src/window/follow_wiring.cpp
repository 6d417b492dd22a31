// Follow: after a Start, the file goes on being walked as it grows (a capture), in steps on this
// thread; the session decides what a step walks, this shows it.

#include <QAction>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "dialogs/checkdlg.h"
#include "dialogs/timelinedlg.h"
#include "presentation/texts/follow_texts.h"
#include "window/models/tag_list_model.h"
#include "window/qt_text.h"
#include "window/vexlordlg.h"

void CVexlorDlg::SetUpFollow() {
    m_followAction = new QAction(FromUtf8(presentation::FollowMenuText()), this);
    m_followAction->setCheckable(true);
    m_followAction->setChecked(false);
    connect(m_followAction, &QAction::toggled, this, [this](bool checked) {
        if (!checked) EndFollow();
    });
    m_followTimer = new QTimer(this);
    m_followTimer->setInterval(presentation::kFollowIntervalMs);
    connect(m_followTimer, &QTimer::timeout, this, &CVexlorDlg::OnFollowTimer);
}

void CVexlorDlg::BeginFollowAfterStart() {
    m_followingCapture = !m_session.filePath().empty() &&
                         m_session.filePath() == m_session.captureFilePath() &&
                         m_capturePanel.controller().state() == capture::CaptureState::Capturing;
    // Whatever the list showed before, a follow begins at its newest row: the user could not
    // scroll while the Start ran.
    m_followKeepsEnd = true;
    m_followEndValue = -1;
    ShowFollowStep();
    if (!m_session.following()) return;
    // The limit or a tag that cannot be read may have ended the walk already.
    if (!m_session.walking()) {
        EndFollow();
        return;
    }
    m_followTimer->start();
}

void CVexlorDlg::OnFollowTimer() {
    // A message box of a step runs its own loop, in which this timer goes on.
    if (m_followStepping || m_analysing) return;
    if (!m_session.following()) {
        m_followTimer->stop();
        return;
    }
    m_followStepping = true;
    if (m_session.FollowStep()) ShowFollowStep();
    m_followStepping = false;
    // A file cut under the follow (its step said so) has nothing more to walk: the follow ends
    // with what it walked, as when Follow is unchecked. Nothing can come after the limit or a
    // tag that ended the walk either: the follow ends now, with its "Finish!", not at the next
    // Start.
    if (m_session.truncated() || (m_session.following() && !m_session.walking())) EndFollow();
}

void CVexlorDlg::ShowFollowStep() {
    QScrollBar* bar = m_controls.tagList->verticalScrollBar();
    // The newest row stays in view until the user scrolls away from where the follow put the
    // list; back at the end, it follows again.
    if (m_followKeepsEnd && m_followEndValue >= 0 && bar->value() != m_followEndValue &&
        bar->value() < bar->maximum()) {
        m_followKeepsEnd = false;
    } else if (!m_followKeepsEnd && bar->value() >= bar->maximum()) {
        m_followKeepsEnd = true;
    }
    m_tagListModel->flush();
    if (m_followKeepsEnd) {
        m_controls.tagList->scrollToBottom();
        m_followEndValue = bar->value();
    }
    // The grid is brought up to date at most once a second while following, in place; its last
    // state comes with the end of the follow.
    const bool gridDue = !m_session.following() || !m_gridClock.isValid() ||
                         m_gridClock.elapsed() >= presentation::kFollowGridIntervalMs;
    if (gridDue && (m_session.metaDataItems() != m_shownMetaData ||
                    m_session.statisticsItems() != m_shownStatistics)) {
        m_gridClock.start();
        RefreshInfoGroups();
    }
    if (m_timelineDialog && m_session.timeline())
        m_timelineDialog->setTimeline(*m_session.timeline(), !m_session.following());
    ShowFollowFindings();
}

void CVexlorDlg::ShowFollowFindings() {
    if (!m_checkDialog) return;
    if (const std::optional<engine::StreamCheck> check = m_session.checkSoFar()) {
        m_checkDialog->setFindings(check->findings(), check->errorCount(), check->warningCount());
    }
}

void CVexlorDlg::EndFollow() {
    m_followTimer->stop();
    m_followingCapture = false;
    if (!m_session.following() || m_analysing) return;
    BeginAnalysisFeedback();
    m_session.EndFollow();
    const bool closeAsked = EndAnalysisFeedback();
    ShowFollowStep();
    ShowHexLoad();
    if (closeAsked) close();
}

void CVexlorDlg::CaptureStopped() {
    // The capture's file is complete: one last walk.
    if (m_followingCapture &&
        m_capturePanel.controller().state() != capture::CaptureState::Capturing)
        EndFollow();
}
