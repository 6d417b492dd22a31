#pragma once
// The window while an analysis runs: it paints, but takes no input, and a close asked for
// meanwhile (the close box, a signal) is kept and carried out once the analysis and its
// messages are over, instead of being lost behind them.

#include <QObject>

class QWidget;

class BusyWindow : public QObject {
public:
    explicit BusyWindow(QWidget& window) : m_window(window) {}

    void begin();
    // Ends the busy time: whether a close was asked for during it.
    bool end();
    bool busy() const { return m_busy; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    bool m_busy = false;
    bool m_closeAsked = false;
};
