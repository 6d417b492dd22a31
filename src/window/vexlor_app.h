#pragma once
// The application object: chooses the language, makes the main window, configures the logger,
// runs the window modally and ends the program when it closes.

#include <QString>
#include <functional>
#include <string>

class CVexlorDlg;

class CVexlorApp {
public:
    // `startFile`, when not empty, goes into the path box and is analysed once the window runs.
    explicit CVexlorApp(std::string programFolder, QString startFile = {});

    // The whole start-up; always false, so the program ends when it returns.
    bool InitInstance();

    // The language of the run, from "configure.ini" in the program's folder or the system.
    static void SelectUiLanguage(const std::string& programFolder);

private:
    static void TranslateQtDialogs();

    std::string m_programFolder;
    QString m_startFile;
};
