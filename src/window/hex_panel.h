#pragma once
// The window's hex panel: its toggle, which widens the window (moving it left where the screen
// ends, and back on closing), the loader's progress, Show all, and the inspection of a clicked
// row on a thread of its own.

#include <QObject>
#include <QRect>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "presentation/hex/hex_bytes.h"

class HandOver;
class QFrame;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace hexview {
class HexView;
}  // namespace hexview

namespace presentation {
class AnalysisSession;
}  // namespace presentation

// The inspection threads that run; the window waits for them before it goes.
class InspectionCount {
public:
    void begin();
    void end();
    void waitForNone();

private:
    std::mutex m_lock;
    std::condition_variable m_none;
    int m_running = 0;
};

class HexPanel : public QObject {
    Q_OBJECT

public:
    // The controls of the running layout; they exist from OnInitDialog on.
    struct Controls {
        hexview::HexView* view = nullptr;
        QProgressBar* loadProgress = nullptr;
        QPushButton* toggle = nullptr;
        QFrame* separator = nullptr;
    };

    // `window` is resized by the toggle; `handOver` brings the inspections' and the loader's
    // reports to the user-interface thread.
    HexPanel(QWidget& window, presentation::AnalysisSession& session, HandOver& handOver);

    void setControls(const Controls& controls);
    // The window's client rectangles with and without the panel, measured once from the layout;
    // the window opens without.
    void takeWindowRects();
    QRect fullRect() const { return m_fullRect; }
    QRect compactRect() const { return m_compactRect; }

    void toggle();
    void showAll();
    // The view refused to copy a selection of `characters`: the user is told the limit.
    void copyRefused(quint64 characters);
    // The view found the file shorter than what it shows.
    void fileChanged();
    // A Start begins: an inspection of an earlier file is not shown.
    void newStart() { ++m_startNumber; }
    // The clicked row's tag, inspected off this thread.
    void inspectRow(int row);
    // A message of the loader, on the loader's thread.
    void loaderMessage(std::string_view text);
    // The loader's progress while it runs, and the view repainted.
    void showLoad();
    // Returns once no inspection thread runs any more.
    void waitForInspections() { m_inspections.waitForNone(); }

signals:
    void message(const QString& text);

private:
    void showLoaderProgress();
    // On the inspection's thread: shows the segment [begin, end] once its last byte is loaded,
    // else says why not: the file is still being read, or was cut.
    void showTagHex(std::uint64_t begin, std::uint64_t end, std::uint64_t startNumber);
    void formatTagHex(const presentation::HexBytes& bytes, std::uint64_t begin, std::uint64_t end);

    QWidget& m_window;
    presentation::AnalysisSession& m_session;
    HandOver& m_handOver;
    Controls m_controls;
    QTimer* m_loaderTimer = nullptr;
    QRect m_fullRect;
    QRect m_compactRect;
    // How far the opening of the panel moved the window left; it moves back on closing.
    int m_hexPanelShift = 0;
    // Counts the Starts, so that an inspection of an earlier file is not shown.
    std::uint64_t m_startNumber = 0;
    InspectionCount m_inspections;
};
