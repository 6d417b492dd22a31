#pragma once
// "Save repaired copy…": asks where, runs the UI-free repair vexlor-cli --repair runs with its
// progress on the window's bar, and tells the outcome with the list of changes. The window keeps
// the busy feedback around the run and forwards its menu entry here.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "repair/repair.h"

class QProgressBar;
class QWidget;

namespace presentation {
class AnalysisSession;
}  // namespace presentation

class RepairAction : public QObject {
    Q_OBJECT

public:
    // Replaces the save dialog: given the suggested path, returns the chosen one (empty:
    // cancelled).
    using SavePathHook = std::function<QString(const QString& suggested)>;
    static void setSavePathHook(SavePathHook hook);

    // `window` parents the dialogs; `session` holds the analysed file.
    RepairAction(QWidget& window, const presentation::AnalysisSession& session);

    void setProgressBar(QProgressBar* bar) { m_progress = bar; }

    // The path of the copy, asked beside the analysed file; empty when the user cancelled.
    QString askPath();
    // Writes the repaired copy to `chosen`, showing its progress meanwhile.
    repair::RepairResult run(const QString& chosen);
    // The outcome in one message, then the changes, their rows named within the `listedRows`
    // rows of the list.
    void showOutcome(const repair::RepairResult& result, std::size_t listedRows);

signals:
    void message(const QString& text);
    // A double-click on a change of the list of changes.
    void rowActivated(int row);

private:
    void showProgress(std::int64_t done, std::int64_t total);

    QWidget& m_window;
    const presentation::AnalysisSession& m_session;
    QProgressBar* m_progress = nullptr;
    QElapsedTimer m_clock;
};
