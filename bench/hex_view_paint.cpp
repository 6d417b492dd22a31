// The hex view on a large file, painted offscreen: loads the file into a hex store as the
// window's loader does, then times Show all up to its first painted frame, the End key, a drag
// of the scroll bar from top to bottom and paging down, and reports the store's memory.
//
//   hex_view_paint FILE [PAGES [CACHE_MIB]]
//     PAGES: how many Page Down presses to time, default 2000
//     CACHE_MIB: the hex store's cache budget, default the window's (256)
//
// Prints one line of key=value figures. Paging a 400 MB file from top to bottom takes some
// 450,000 presses, so that time is the measured time per press times the pages of the file;
// the drag and the End key cover the whole range for real.

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/tool_arguments.h"
#include "hexview/hex_view.h"
#include "presentation/hex/hex_loader.h"
#include "presentation/hex/hex_store.h"

namespace {

long CurrentRssKb() {
    long kb = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
        }
        std::fclose(status);
    }
    return kb;
}

// Counts finished paints, so that a figure ends when its frame has been drawn.
class TimedHexView : public hexview::HexView {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        hexview::HexView::paintEvent(event);
        ++paints;
    }
};

// Runs the event loop until the view has painted once more than `before`.
void WaitForPaint(TimedHexView& view, int before) {
    while (view.paints == before) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void Press(TimedHexView& view, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: hex_view_paint FILE [PAGES [CACHE_MIB]]";
    if (const auto end = app::CheckToolArguments(argc, argv, kUsage, {1})) return *end;
    if (argc < 2) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 2;
    }
    const int pages = argc > 2 ? std::atoi(argv[2]) : 2000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    presentation::HexStore store(argc > 3 ? std::strtoull(argv[3], nullptr, 10) << 20
                                          : presentation::ChunkCache::kDefaultBudget);
    const long rssBefore = CurrentRssKb();
    QElapsedTimer clock;
    clock.start();
    const presentation::HexLoadResult result =
        presentation::LoadHexDump(store, argv[1], UINT64_MAX, {}, nullptr);
    const qint64 loadMs = clock.elapsed();
    const long rssLoaded = CurrentRssKb();
    if (result != presentation::HexLoadResult::Loaded) {
        std::fprintf(stderr, "could not load %s\n", argv[1]);
        return 1;
    }
    const std::uint64_t bytes = store.bytesLoaded();

    TimedHexView view;
    view.resize(400, 800);
    view.show();
    WaitForPaint(view, 0);

    clock.restart();
    int before = view.paints;
    view.showAllLines(store.snapshot());
    WaitForPaint(view, before);
    const double showAllMs = clock.nsecsElapsed() / 1e6;
    const long rssShown = CurrentRssKb();

    clock.restart();
    before = view.paints;
    Press(view, Qt::Key_End);
    WaitForPaint(view, before);
    const double endMs = clock.nsecsElapsed() / 1e6;
    Press(view, Qt::Key_Home);

    // The bar dragged from top to bottom in 1000 moves, each one painted.
    QScrollBar* bar = view.verticalScrollBar();
    constexpr int kDragMoves = 1000;
    clock.restart();
    for (int i = 1; i <= kDragMoves; ++i) {
        before = view.paints;
        bar->setValue(static_cast<int>(static_cast<qint64>(bar->maximum()) * i / kDragMoves));
        WaitForPaint(view, before);
    }
    const double dragMs = clock.nsecsElapsed() / 1e6;
    const bool dragReachedEnd = view.topLine() + view.visibleLines() == view.layout().lineCount();

    Press(view, Qt::Key_Home);
    clock.restart();
    for (int i = 0; i < pages; ++i) {
        before = view.paints;
        Press(view, Qt::Key_PageDown);
        WaitForPaint(view, before);
    }
    const double pagingMs = clock.nsecsElapsed() / 1e6;
    const double perPageUs = pages > 0 ? pagingMs * 1000 / pages : 0;
    const double pagesToEnd = static_cast<double>(view.layout().lineCount()) / view.visibleLines();

    std::printf(
        "bytes=%llu load_ms=%lld store_bytes_per_file_byte=%.3f view_rss_growth_kb=%ld "
        "show_all_first_frame_ms=%.2f end_key_frame_ms=%.2f drag_top_to_bottom_ms=%.1f "
        "drag_moves=%d drag_reached_end=%d page_down_us=%.1f pages_top_to_bottom=%.0f "
        "paging_top_to_bottom_s=%.1f\n",
        static_cast<unsigned long long>(bytes), static_cast<long long>(loadMs),
        (rssLoaded - rssBefore) * 1024.0 / static_cast<double>(bytes), rssShown - rssLoaded,
        showAllMs, endMs, dragMs, kDragMoves, dragReachedEnd ? 1 : 0, perPageUs, pagesToEnd,
        perPageUs * pagesToEnd / 1e6);
    return 0;
}
