// vexlor: the window. An optional FILE argument is analysed as if the user had pressed Start.

#include <QApplication>
#include <QStringList>

#include "app/data_folder.h"
#include "window/vexlor_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tagora"));
    QApplication::setApplicationVersion(QStringLiteral(TAGORA_VERSION));

    // Qt has taken its own options out already; the first remaining argument is the file.
    const QStringList arguments = QCoreApplication::arguments();
    const QString startFile = arguments.size() > 1 ? arguments.at(1) : QString();

    CVexlorApp vexlorApp(app::programFolder(), startFile);
    vexlorApp.InitInstance();
    return 0;
}
