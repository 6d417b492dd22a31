#include "window/vexlor_app.h"

#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/logging_setup.h"
#include "engine/resource_strings.h"
#include "framework/configure/config_store.h"
#include "presentation/language_choice.h"
#include "window/vexlordlg.h"

CVexlorApp::CVexlorApp(std::string programFolder, QString startFile)
    : m_programFolder(std::move(programFolder)), m_startFile(std::move(startFile)) {}

void CVexlorApp::SelectUiLanguage(const std::string& programFolder) {
    std::fputs(programFolder.c_str(), stdout);
    std::fflush(stdout);
    engine::SetUiLanguage(presentation::ChooseUiLanguage(programFolder));
}

bool CVexlorApp::InitInstance() {
    SelectUiLanguage(m_programFolder);
    auto window = std::make_unique<CVexlorDlg>(m_programFolder);
    auto settings = std::make_unique<framework::configure::ConfigStore>();
    app::configureLogging(*settings, window->dataFolder());

    if (!m_startFile.isEmpty()) {
        CVexlorDlg* dialog = window.get();
        QTimer::singleShot(0, dialog, [dialog, file = m_startFile] { dialog->StartWith(file); });
    }
    window->exec();

    settings.reset();
    window.reset();
    return false;
}
