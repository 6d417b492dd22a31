// vexlor: the window. An optional FILE argument is analysed as if the user had pressed Start.

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <chrono>

#include "app/data_folder.h"
#include "app/standard_streams.h"
#include "app/termination_signals.h"
#include "window/vexlor_app.h"

int main(int argc, char** argv) {
    // Before anything opens a file: a closed standard stream must not become the log file.
    app::openClosedStandardStreams();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tagora"));
    QApplication::setApplicationVersion(QStringLiteral(TAGORA_VERSION));

    // SIGINT, SIGTERM and SIGHUP close the window like its close box, so that a running capture
    // stops its child before the program ends.
    app::TerminationSignals termination;
    QSocketNotifier notifier(termination.fd(), QSocketNotifier::Read);
    notifier.setEnabled(termination.fd() >= 0);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&termination] {
        termination.Wait(std::chrono::milliseconds(0));
        QCoreApplication::exit(0);
    });

    // Qt has taken its own options out already; the first remaining argument is the file.
    const QStringList arguments = QCoreApplication::arguments();
    const QString startFile = arguments.size() > 1 ? arguments.at(1) : QString();

    CVexlorApp vexlorApp(app::programFolder(), startFile);
    vexlorApp.InitInstance();
    return 0;
}
