#pragma once
// What the window tests share: the message boxes recorded instead of shown, the language of a
// test put back afterwards, and a main window made from its layout.

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/resource_strings.h"
#include "hexview/hex_view.h"
#include "window/vexlordlg.h"

namespace windowtest {

// Records every message box of the windows while it lives; `onMessage`, when given, runs
// after each one is recorded, where the box would be shown.
class MessageRecorder {
public:
    explicit MessageRecorder(std::function<void(const QString&)> onMessage = {}) {
        CVexlorDlg::setMessageHook([this, onMessage = std::move(onMessage)](const QString& text) {
            m_texts.append(text);
            if (onMessage) onMessage(text);
        });
    }
    ~MessageRecorder() { CVexlorDlg::setMessageHook({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const QStringList& texts() const { return m_texts; }
    void clear() { m_texts.clear(); }

private:
    QStringList m_texts;
};

// Closes the real message boxes of the windows while it lives, as a user at the keyboard: once a
// box is shown and active (or a second later) it presses `key` where the keyboard focus is, and
// notes what the box was like then. A box that does not close that way is closed after another
// second, so that the test fails instead of hanging.
class BoxCloser {
public:
    struct Seen {
        QString text;
        bool active = false;   // the box was the active window
        bool focusIn = false;  // the keyboard focus was inside it
        QWindow* transientParent = nullptr;
    };

    explicit BoxCloser(Qt::Key key) : m_key(key) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
        m_poll.start(20);
    }
    BoxCloser(const BoxCloser&) = delete;
    BoxCloser& operator=(const BoxCloser&) = delete;

    const std::vector<Seen>& seen() const { return m_seen; }
    // Boxes that the key did not close.
    int stuck() const { return m_stuck; }

private:
    void Poll() {
        QMessageBox* box = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible()) {
                box = found;
            }
        }
        if (!box) {
            m_waits = 0;
            return;
        }
        if (box != m_current) {
            m_current = box;
            m_waits = 0;
            m_pressed = false;
        }
        ++m_waits;
        if (!m_pressed) {
            // The window system activates a window a moment after it is shown.
            QWidget* focus = QApplication::focusWidget();
            const bool active = QApplication::activeWindow() == box;
            const bool focusIn = focus != nullptr && box->isAncestorOf(focus);
            if (!(active && focusIn) && m_waits < 50) return;
            m_seen.push_back(
                {box->text(), active, focusIn,
                 box->windowHandle() ? box->windowHandle()->transientParent() : nullptr});
            m_pressed = true;
            QWidget* target = focus ? focus : QApplication::activeWindow();
            if (target) QTest::keyClick(target, m_key);
            return;
        }
        if (m_waits > 100) {
            ++m_stuck;
            box->done(0);
        }
    }

    Qt::Key m_key;
    QTimer m_poll;
    QPointer<QMessageBox> m_current;
    int m_waits = 0;
    bool m_pressed = false;
    int m_stuck = 0;
    std::vector<Seen> m_seen;
};

// Sets the running language for one test.
class LanguageScope {
public:
    explicit LanguageScope(engine::UiLanguage language) : m_saved(engine::CurrentUiLanguage()) {
        engine::SetUiLanguage(language);
    }
    ~LanguageScope() { engine::SetUiLanguage(m_saved); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    engine::UiLanguage m_saved;
};

// A main window after its start-up, not shown.
inline std::unique_ptr<CVexlorDlg> MakeWindow(const std::filesystem::path& programFolder) {
    auto window = std::make_unique<CVexlorDlg>(programFolder.string());
    window->OnInitDialog();
    return window;
}

inline QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace windowtest
