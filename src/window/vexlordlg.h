#pragma once
// The program's one top-level window: both layouts, the start-up of the window, the Start
// command and the routing of every command. What it shows is built by the presentation layer;
// this class puts it into widgets.

#include <QDialog>
#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "capture/capture_controller.h"
#include "dialogs/detailsdlg.h"
#include "engine/resource_strings.h"
#include "presentation/analysis_session.h"
#include "presentation/hex/hex_bytes.h"
#include "window/busy_window.h"
#include "window/capture_panel.h"
#include "window/follow_feature.h"
#include "window/hand_over.h"
#include "window/hex_panel.h"
#include "window/main_controls.h"
#include "window/repair_action.h"
#include "window/widgets/property_grid.h"

class CCheckDlg;
class QAction;
class QModelIndex;
class TagListModel;

namespace Ui {
class VexlorDlgChinese;
class VexlorDlgEnglish;
}  // namespace Ui

class CVexlorDlg : public QDialog, private presentation::SessionListener {
    Q_OBJECT

public:
    // Replaces the modal message box, for tests that record the texts in order.
    using MessageHook = std::function<void(const QString& text)>;
    static void setMessageHook(MessageHook hook);
    // Replaces the save dialog of "Save repaired copy…": given the suggested path, returns the
    // chosen one (empty: cancelled).
    using SavePathHook = RepairAction::SavePathHook;
    static void setSavePathHook(SavePathHook hook) {
        RepairAction::setSavePathHook(std::move(hook));
    }

    // Takes the program's folder, from which the data folder follows. The window itself is made
    // by OnInitDialog, in the layout of the running language.
    explicit CVexlorDlg(const std::string& programFolder, QWidget* parent = nullptr);
    ~CVexlorDlg() override;

    // Creates the window from its layout and runs its start-up; the first call only, before the
    // window is shown or run.
    void OnInitDialog();

    // Every message to the user: a modal box with one OK button, or the test hook. While an
    // analysis runs the box is modal through the busy window instead, which keeps a close.
    void showMessage(const QString& text);

    // Puts `path` into the path box and runs Start, as the user would.
    void StartWith(const QString& path);

    void OnStart();
    void OnHexViewToggle();
    void OnShowAll();
    // The hex view refused to copy a selection of `characters`: the user is told the limit.
    void OnCopyRefused(quint64 characters);
    // The hex view found the file shorter than what it shows: the user is told once.
    void OnHexFileChanged();
    // A click on the tag list: the clicked row's tag is inspected off this thread.
    void OnTagListClick(const QModelIndex& index);
    void OnAbout();
    void OnVideoAnalysis();
    // The stream check's findings of the latest Start, modal after a Start and beside the
    // window during a follow; a double-click selects a finding's row.
    void OnCheck();
    // The findings dialog a follow left open: a Start shows another file's findings.
    void CloseFollowFindings();
    CCheckDlg* followFindings() const;
    // The timeline of the latest Start (timeline_wiring.cpp); a click on a step selects its first
    // row, and a follow keeps the charts growing.
    void OnTimeline();
    // A repaired copy of the analysed file, to a file the user names; the progress bar runs
    // meanwhile, then one message tells the outcome and the list shows the changes.
    void OnRepair();
    // The selected row's tag in a dialog: the tree of its fields beside its bytes.
    void OnDetails();
    void OnAudioAnalysis();
    void OnRtmpStart();
    void OnRtmpStop();
    // Every notification of a child control (a click, an edit, a change of focus), before the
    // control's own handling.
    void OnNotify();
    // Files dropped on the window: the first one's path goes into the path box.
    void OnDropFiles(const QList<QUrl>& urls);

    const std::string& dataFolder() const { return m_dataFolder; }
    engine::UiLanguage layoutLanguage() const { return m_layoutLanguage; }
    const MainControls& controls() const { return m_controls; }
    const presentation::AnalysisSession& session() const { return m_session; }
    presentation::AnalysisSession& session() { return m_session; }
    TagListModel* tagListModel() const { return m_tagListModel.get(); }
    QAction* aboutAction() const { return m_aboutAction; }
    QAction* checkAction() const { return m_checkAction; }
    QAction* repairAction() const { return m_repairAction; }
    QAction* detailsAction() const { return m_detailsAction; }
    // The details dialog while it is open, for tests.
    CDetailsDlg* detailsDialog() const { return m_detailsDialog; }
    QAction* timelineAction() const { return m_timelineAction; }
    QAction* followAction() const { return m_follow.action(); }
    // The window's client rectangles with and without the hex panel.
    QRect fullRect() const { return m_hexPanel.fullRect(); }
    QRect compactRect() const { return m_hexPanel.compactRect(); }
    bool analysing() const { return m_analysing; }
    const capture::CaptureController& captureController() const {
        return m_capturePanel.controller();
    }
    // How the window's HTTP captures connect and how long they wait for media, from now on.
    void setHttpOptions(capture::HttpOptions options) {
        m_capturePanel.setHttpOptions(std::move(options));
    }

protected:
    void done(int result) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // SessionListener: the analysis reports on the user-interface thread, the loader on its own.
    void OnMessage(std::string_view text) override;
    void OnRowAdded(std::int32_t row) override;
    void OnLoaderMessage(std::string_view text) override;

    void ConnectNotifications();

    void SetUpLayout();
    void SetUpTagList();
    void ConnectCommands();
    // The menu of "Check…" and the About entry, at `globalPos`.
    void ShowContextMenu(QPoint globalPos);
    void TakeWindowRects();
    void ResetViews();
    void AddInfoItem(const QString& group, const QString& name, const QString& value,
                     const QString& description);
    void AddInfoItems(const std::vector<presentation::GridItem>& items);
    void FillMetaData();
    void FillStatistics();
    void ShowInfoGroups();
    void ShowHexLoad();
    void SelectRow(int row);

    void BeginAnalysisFeedback();
    void ShowAnalysisProgress();
    // Whether a close was asked for while the analysis ran.
    bool EndAnalysisFeedback();

    std::string m_dataFolder;
    // What worker threads hand to this thread; it outlives every worker (they end in the
    // destructor's body).
    HandOver m_handOver;
    QIcon m_icon;
    engine::UiLanguage m_layoutLanguage = engine::UiLanguage::English;
    std::unique_ptr<Ui::VexlorDlgEnglish> m_englishLayout;
    std::unique_ptr<Ui::VexlorDlgChinese> m_chineseLayout;
    MainControls m_controls;
    QAction* m_aboutAction = nullptr;
    QAction* m_checkAction = nullptr;
    QAction* m_repairAction = nullptr;
    QAction* m_detailsAction = nullptr;
    QAction* m_timelineAction = nullptr;
    bool m_initialised = false;

    QPointer<CDetailsDlg> m_detailsDialog;

    PropertyGrid::Group m_metaGroup;
    PropertyGrid::Group m_statsGroup;

    bool m_analysing = false;
    BusyWindow m_busy{*this};
    QElapsedTimer m_progressClock;
    std::uint32_t m_rowsSinceClockRead = 0;
    std::int64_t m_progressFileSize = -1;

    presentation::AnalysisSession m_session{*this};
    RepairAction m_repair{*this, m_session};
    HexPanel m_hexPanel{*this, m_session, m_handOver};
    FollowFeature m_follow{*this, m_session, [this] { return m_analysing; }};
    // After the session: destroyed first, as it reads the session's rows.
    std::unique_ptr<TagListModel> m_tagListModel;
    // Last: the first to go, so its watcher has stopped before anything it reports to.
    CapturePanel m_capturePanel{m_dataFolder, m_handOver, m_session};
};
