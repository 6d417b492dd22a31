// The main window on a large file, offscreen: Start with "Limit 5000 items" unchecked until the
// list and the grid are filled, the memory that the listed rows cost, and scrolling the list
// from its first row to its last.
//
//   window_start FILE
//
// Prints one line of key=value figures: start_ms (Start to the filled list and grid), rows,
// bytes_per_row (resident memory above the idle window, less the hex bytes the loader read
// meanwhile, per listed row), and for 200 steps of the scroll bar's thumb from top to bottom
// scroll_ms (all steps) and scroll_max_frame_ms (the slowest repaint).

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/tool_arguments.h"
#include "window/tag_list_model.h"
#include "window/vexlordlg.h"

namespace {

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: window_start FILE";
    if (const auto end = app::CheckToolArguments(argc, argv, kUsage, {1})) return *end;
    if (argc < 2) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    CVexlorDlg::setMessageHook([](const QString&) {});
    CVexlorDlg window(QCoreApplication::applicationDirPath().toStdString());
    window.OnInitDialog();
    window.show();
    QCoreApplication::processEvents();
    window.controls().limitCheck->setChecked(false);
    const long idle = ResidentBytes();

    QElapsedTimer clock;
    clock.start();
    window.StartWith(QString::fromLocal8Bit(argv[1]));
    const double startMs = clock.nsecsElapsed() / 1e6;
    window.session().StopLoader();
    const long loaded = static_cast<long>(window.session().hexStore().bytesLoaded());
    const long used = ResidentBytes() - idle - loaded;
    const int rows = window.tagListModel()->rowCount();

    QTableView* list = window.controls().tagList;
    QScrollBar* bar = list->verticalScrollBar();
    constexpr int kSteps = 200;
    double slowest = 0;
    clock.restart();
    for (int step = 1; step <= kSteps; ++step) {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * step / kSteps));
        list->viewport()->repaint();
        slowest = std::max(slowest, frame.nsecsElapsed() / 1e6);
    }
    const double scrollMs = clock.nsecsElapsed() / 1e6;

    std::printf(
        "start_ms=%.1f rows=%d bytes_per_row=%.1f scroll_ms=%.1f scroll_max_frame_ms=%.2f "
        "at_end=%d\n",
        startMs, rows, rows > 0 ? double(used) / rows : 0.0, scrollMs, slowest,
        bar->value() == bar->maximum() ? 1 : 0);
    return 0;
}
