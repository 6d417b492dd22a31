#pragma once
// The window's follow: after a Start, the file goes on being walked as it grows (a capture), in
// steps on the user-interface thread. The session decides what a step walks; this object owns
// the checkable menu entry, the timer of the steps, what the grid shows and the findings dialog
// a follow keeps open, and puts each step into the controls it was given.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "presentation/analysis_session.h"

class CCheckDlg;
class CTimelineDlg;
class PropertyGrid;
class QAction;
class QTableView;
class QTimer;
class QWidget;
class TagListModel;

class FollowFeature : public QObject {
    Q_OBJECT

public:
    // The controls of the running layout; they exist from OnInitDialog on.
    struct Controls {
        QTableView* tagList = nullptr;
        TagListModel* tagListModel = nullptr;
        PropertyGrid* propertyGrid = nullptr;
    };

    // `window` parents the menu entry and the findings dialog, and is closed when a close was
    // asked for during the last walk; `analysisRuns` tells whether the window runs an analysis,
    // during which no step is taken.
    FollowFeature(QWidget& window, presentation::AnalysisSession& session,
                  std::function<bool()> analysisRuns);

    // The menu entry and the timer; once, before the first Start.
    void setUp();
    void setControls(const Controls& controls) { m_controls = controls; }
    QAction* action() const { return m_action; }
    // Whether the next Start follows.
    bool checked() const;

    // A Start cleared the grid, or filled it with the session's items.
    void clearShownGrid();
    void takeShownGrid();
    // The timeline dialog while it is open: a follow keeps its charts growing.
    void setTimelineDialog(CTimelineDlg* dialog);

    // After a Start that follows; `capturesThisFile`: the analysed file is the running
    // capture's, whose end ends the follow.
    void beginAfterStart(bool capturesThisFile);
    // The last walk and the end of the follow, if one runs.
    void end();
    // A capture step was applied: the follow of the capture's file ends with the capture.
    void captureStepApplied(bool stillCapturing);
    // The window goes: no step any more.
    void stop();

    // The findings of the latest Start: modal after a Start, beside the window during a follow.
    void showCheck();
    // An open findings dialog of a follow brought up to the walk.
    void showFindings();
    // The findings dialog a follow left open: a Start shows another file's findings.
    void closeFindings();
    CCheckDlg* findings() const;

signals:
    // The last walk runs with the window's feedback around it; `closeAsked` tells whether a
    // close was asked for meanwhile.
    void lastWalkBegins();
    void lastWalkEnded(bool& closeAsked);
    // The follow ended: the hex panel shows what the loader holds now.
    void ended();
    // A finding's row was activated in the findings dialog.
    void rowActivated(int row);

private:
    void onTimer();
    // The rows, the grid and an open findings dialog brought up to the walk.
    void showStep();
    // The grid's groups brought to the session's items in place.
    void refreshGrid();

    QWidget& m_window;
    presentation::AnalysisSession& m_session;
    std::function<bool()> m_analysisRuns;
    Controls m_controls;
    QAction* m_action = nullptr;
    QTimer* m_timer = nullptr;
    bool m_stepping = false;
    bool m_followingCapture = false;
    // Whether a follow keeps the newest row in view, and the scroll value it last put the list
    // at (-1: none yet); a value the user moved the list to ends the keeping.
    bool m_keepsEnd = true;
    int m_endValue = -1;
    QElapsedTimer m_gridClock;
    // What the grid shows, so that a step rebuilds it only when it changed.
    std::vector<presentation::GridItem> m_shownMetaData;
    std::vector<presentation::GridItem> m_shownStatistics;
    QPointer<CCheckDlg> m_checkDialog;
    QPointer<CTimelineDlg> m_timelineDialog;
};
