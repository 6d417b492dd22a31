#pragma once
// What the window tests share: the message boxes recorded instead of shown, the language of a
// test put back afterwards, and a main window made from its layout.

#include <QCheckBox>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>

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
