#include "window/vexlor_app.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "app/capture_setting.h"
#include "app/hex_cache_setting.h"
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

void CVexlorApp::TranslateQtDialogs() {
    // Qt's own texts (the OK of a message box, the file dialog) follow the language of the run.
    if (engine::CurrentUiLanguage() != engine::UiLanguage::Chinese) return;
    // Parented to the application because installing a translator does not transfer its ownership.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

bool CVexlorApp::InitInstance() {
    SelectUiLanguage(m_programFolder);
    TranslateQtDialogs();
    auto window = std::make_unique<CVexlorDlg>(m_programFolder);
    auto settings = std::make_unique<framework::configure::ConfigStore>();
    app::configureLogging(*settings, window->dataFolder());
    window->session().setHexCacheBudget(app::HexCacheBudget(*settings));
    capture::HttpOptions http;
    http.noMediaSeconds = app::NoMediaSeconds(*settings, capture::kNoMediaSeconds);
    window->setHttpOptions(std::move(http));

    if (!m_startFile.isEmpty()) {
        CVexlorDlg* dialog = window.get();
        QTimer::singleShot(0, dialog, [dialog, file = m_startFile] { dialog->StartWith(file); });
    }
    window->OnInitDialog();
    window->exec();

    settings.reset();
    window.reset();
    return false;
}
