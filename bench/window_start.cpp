// The main window on a large file, offscreen: Start with "Limit 5000 items" unchecked until the
// list and the grid are filled, the memory that the listed rows cost, scrolling the list from
// its first row to its last, the hex panel on the same file, and the peak memory over several
// Starts with clicks while each load runs.
//
//   window_start FILE [STARTS]    (STARTS: how many Starts on FILE, default 1)
//
// Prints one line of key=value figures: start_ms (the first Start to the filled list and
// grid), rows, bytes_per_row (resident memory above the idle window, less what the hex cache
// holds, per listed row), for 200 steps of the list's thumb from top to bottom scroll_ms (all
// steps) and scroll_max_frame_ms (the slowest repaint); for the hex view load_ms (the loader's
// pass after the first Start), show_all_frame_ms (Show all and its first frame),
// hex_drag_max_frame_ms and hex_drag_frames (the bar dragged from the top to the end, one
// painted frame a step), last_row_ms (a click on the last row until its bytes are painted);
// peak_first_kb (the peak resident memory after the first Start and its load) and
// peak_last_kb (after the last Start), each Start with clicks on rows while its load runs.

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/tool_arguments.h"
#include "hexview/hex_view.h"
#include "window/models/tag_list_model.h"
#include "window/vexlordlg.h"

namespace {

long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// The peak resident memory of the process so far (VmHWM), in KiB.
long PeakKb() {
    long kb = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
        }
        std::fclose(status);
    }
    return kb;
}

double Ms(const QElapsedTimer& clock) {
    return clock.nsecsElapsed() / 1e6;
}

// Clicks on rows spread over the list, as a user does while the loader runs; rows the loader
// has not reached answer with a message (ignored here), the others with their bytes.
void ClickWhileLoading(CVexlorDlg& window) {
    const int rows = window.tagListModel()->rowCount();
    for (int k = 0; k < 10 && rows > 0; ++k) {
        window.OnTagListClick(window.tagListModel()->index(
            static_cast<int>(static_cast<long long>(rows - 1) * k / 9), 0));
        QCoreApplication::processEvents();
    }
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: window_start FILE [STARTS]";
    if (const auto end = app::CheckToolArguments(argc, argv, kUsage, {1})) return *end;
    if (argc < 2) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    CVexlorDlg::setMessageHook([](const QString&) {});
    CVexlorDlg window(QCoreApplication::applicationDirPath().toStdString());
    window.OnInitDialog();
    window.show();
    window.OnHexViewToggle();
    QCoreApplication::processEvents();
    window.controls().limitCheck->setChecked(false);
    const QString file = QString::fromLocal8Bit(argv[1]);
    const long idle = ResidentBytes();

    QElapsedTimer clock;
    clock.start();
    window.StartWith(file);
    const double startMs = Ms(clock);
    ClickWhileLoading(window);
    window.session().WaitForLoader();
    const double loadMs = Ms(clock) - startMs;
    const long used =
        ResidentBytes() - idle - static_cast<long>(window.session().hexStore().cache().heldBytes());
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
        slowest = std::max(slowest, Ms(frame));
    }
    const double scrollMs = Ms(clock);

    // The hex panel: Show all, the bar dragged over the whole file, the last row's bytes.
    hexview::HexView* view = window.controls().hexView;
    clock.restart();
    window.OnShowAll();
    view->viewport()->repaint();
    const double showAllMs = Ms(clock);
    QScrollBar* hexBar = view->verticalScrollBar();
    constexpr int kDragFrames = 1000;
    double slowestHex = 0;
    for (int step = 1; step <= kDragFrames; ++step) {
        QElapsedTimer frame;
        frame.start();
        hexBar->setValue(
            static_cast<int>(static_cast<long long>(hexBar->maximum()) * step / kDragFrames));
        view->viewport()->repaint();
        slowestHex = std::max(slowestHex, Ms(frame));
    }
    double lastRowMs = -1;
    if (rows > 0) {
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        window.session().RowSegment(rows - 1, begin, end);
        clock.restart();
        window.OnTagListClick(window.tagListModel()->index(rows - 1, 0));
        while (!(view->layout().isTag() && view->layout().firstByte() == begin) &&
               clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        view->viewport()->repaint();
        lastRowMs = Ms(clock);
    }
    const long peakFirst = PeakKb();

    for (int run = 1; run < starts; ++run) {
        window.StartWith(file);
        ClickWhileLoading(window);
        window.session().WaitForLoader();
        window.OnShowAll();
        view->viewport()->repaint();
    }
    const long peakLast = PeakKb();

    std::printf(
        "start_ms=%.1f rows=%d bytes_per_row=%.1f scroll_ms=%.1f scroll_max_frame_ms=%.2f "
        "at_end=%d load_ms=%.1f show_all_frame_ms=%.2f hex_drag_max_frame_ms=%.2f "
        "hex_drag_frames=%d last_row_ms=%.2f starts=%d peak_first_kb=%ld peak_last_kb=%ld\n",
        startMs, rows, rows > 0 ? double(used) / rows : 0.0, scrollMs, slowest,
        bar->value() == bar->maximum() ? 1 : 0, loadMs, showAllMs, slowestHex, kDragFrames,
        lastRowMs, starts, peakFirst, peakLast);
    return 0;
}
