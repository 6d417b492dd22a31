/*
 * Keeps input from one window between begin and end by filtering the events of the whole
 * application. A close of that window is refused but remembered, and end hands the request to its
 * caller, who has to carry it out.
 */
#include "window/busy_window.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

void BusyWindow::begin() {
    m_busy = true;
    m_closeAsked = false;
    // Installed on the application, since a filter on the window alone would miss events sent to
    // its child widgets.
    QApplication::instance()->installEventFilter(this);
}

bool BusyWindow::end() {
    QApplication::instance()->removeEventFilter(this);
    m_busy = false;
    // Reading also clears the request, so it is reported once.
    return std::exchange(m_closeAsked, false);
}

bool BusyWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Close) {
        m_closeAsked = true;
        event->ignore();
        return true;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride: {
            // Input for the window's own controls; a message box shown meanwhile is a window
            // of its own and takes its input.
            const auto* widget = qobject_cast<const QWidget*>(watched);
            return widget != nullptr && widget->window() == &m_window;
        }
        default:
            return false;
    }
}
