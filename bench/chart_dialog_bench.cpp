// Times the video chart dialog on 300,000 intervals: from the click (the dialog made, its
// series read from the analysis) to the first painted frame, and one step of a drag (the
// mouse moved 4 pixels with the left button down, then the view repainted), for each way
// the chart can draw its line.
//
//   chart_dialog_bench [INTERVALS] [decimated|all|opengl ...]   (default 300000, all three)
//
// OpenGL needs a display with GL (bench/run runs this under Xvfb, where Mesa renders in
// software); without one that way is left out.

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <vector>

#include "app/tool_arguments.h"
#include "dialogs/tarvovideo.h"
#include "engine/flv_parser.h"

namespace {

constexpr int kDragSteps = 60;
constexpr int kDragPixels = 4;
constexpr int kRuns = 3;

// Appends the low `width` bytes of the value, highest first, as FLV stores its numbers: Put(out,
// 13, 4) appends 00 00 00 0D. A width above 4 would shift past the 32 bits.
void Put(std::string& out, std::uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Sorenson video tags about 40 ms apart, jittered, with a spike now and then.
std::string MakeFile(int intervals) {
    // Version 1, flags 1 for video only, header length 9, then the zero size of the tag before the
    // first.
    std::string bytes = {'F', 'L', 'V', 1, 1, 0, 0, 0, 9, 0, 0, 0, 0};
    std::mt19937 random(7);
    std::uint32_t timestamp = 0;
    // One tag more than intervals, since n intervals lie between n + 1 timestamps.
    for (int i = 0; i <= intervals; ++i) {
        bytes.push_back(9);
        Put(bytes, 2, 3);
        Put(bytes, timestamp & 0xFFFFFF, 3);
        // The top 8 bits follow the low 24. At about 40.4 ms a tag they stay 0 for the default
        // count, which ends near 12,120,000 ms, below 16,777,216.
        bytes.push_back(static_cast<char>(timestamp >> 24));
        Put(bytes, 0, 3);
        bytes.push_back(0x22);
        bytes.push_back(0);
        // 11 header bytes and 2 of data.
        Put(bytes, 13, 4);
        // 38 to 42 ms, or 438 to 442 for about one tag in 1000.
        timestamp += 38 + random() % 5 + (random() % 1000 == 0 ? 400 : 0);
    }
    return bytes;
}

class NoListener : public engine::TagListener {
public:
    bool OnFlvTag(int, int, std::uint32_t, int, std::uint8_t, std::string_view) override {
        return true;
    }
    void OnFlvMessage(std::string_view) override {}
};

// The filter sees a paint event before the viewport handles it, and passes it on. Measure tests
// the flag only after processEvents returns, when that event has been handled.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

bool HaveOpenGl() {
    QOpenGLContext context;
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.create();
    return context.makeCurrent(&surface);
}

struct Figures {
    double openMs = 1e9;
    double dragStepMs = 1e9;
};

// Each run builds a new dialog, so each one times a full opening. The two minimums are kept apart
// and may come from different runs.
Figures Measure(const engine::FlvParser& parser, CTchartvideo::Drawing drawing) {
    Figures best;
    for (int run = 0; run < kRuns; ++run) {
        PaintWatch watch;
        QElapsedTimer clock;
        clock.start();
        Tarvovideo dialog(parser, nullptr, drawing);
        // Installed before show(), so that the first paint cannot be missed.
        dialog.chart()->viewport()->installEventFilter(&watch);
        dialog.show();
        while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        best.openMs = std::min(best.openMs, clock.nsecsElapsed() / 1e6);

        QWidget* surface = dialog.chart()->viewport();
        QTest::qWait(100);
        const QPoint start = surface->rect().center();
        QTest::mousePress(surface, Qt::LeftButton, {}, start);
        clock.restart();
        for (int step = 1; step <= kDragSteps; ++step) {
            // Positions count from the start point: step 1 is 4 pixels left of the centre, step 60
            // is 240.
            QTest::mouseMove(surface, start - QPoint(step * kDragPixels, 0));
            // repaint() draws at once, where update() could merge several steps into one frame.
            surface->repaint();
        }
        best.dragStepMs = std::min(best.dragStepMs, clock.nsecsElapsed() / 1e6 / kDragSteps);
        QTest::mouseRelease(surface, Qt::LeftButton, {},
                            start - QPoint(kDragSteps * kDragPixels, 0));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto end = app::CheckToolArguments(
            argc, argv, "usage: chart_dialog_bench [INTERVALS] [decimated|all|opengl ...]", {})) {
        return *end;
    }
    QApplication app(argc, argv);
    int intervals = 300000;
    std::vector<std::string> drawings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0]))) {
            intervals = std::atoi(arg.c_str());
        } else {
            drawings.push_back(arg);
        }
    }
    if (drawings.empty()) drawings = {"decimated", "all", "opengl"};

    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tagora-chart-bench-" + std::to_string(getpid()) + ".flv");
    {
        const std::string bytes = MakeFile(intervals);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is parsed, and the block frees the bytes. The default count makes 300,001 tags of 17
        // bytes and 13 of header, 5,100,030 bytes.
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    engine::FlvParser parser;
    NoListener listener;
    engine::ParseOptions options;
    parser.ParseFLVFile(path.string(), options, listener);
    std::filesystem::remove(path);
    // Read only for the count printed below; each dialog takes the parser itself.
    std::vector<std::int32_t> series;
    parser.GetVideoIntervals(series);

    std::printf("video chart dialog, %zu intervals, platform %s; best of %d runs\n", series.size(),
                qPrintable(QGuiApplication::platformName()), kRuns);
    std::printf("%-12s %16s %18s\n", "drawing", "open to paint ms", "drag step ms");
    const bool gl = HaveOpenGl();
    for (const std::string& name : drawings) {
        CTchartvideo::Drawing drawing = CTchartvideo::Drawing::Decimated;
        if (name == "all") {
            drawing = CTchartvideo::Drawing::AllPoints;
        } else if (name == "opengl") {
            if (!gl) {
                std::printf("%-12s %16s %18s\n", name.c_str(), "(no GL)", "-");
                continue;
            }
            drawing = CTchartvideo::Drawing::OpenGL;
        } else if (name != "decimated") {
            // Names are checked as they are reached, so rows before an unknown one are already
            // printed.
            std::fprintf(stderr, "unknown drawing %s\n", name.c_str());
            return 2;
        }
        const Figures figures = Measure(parser, drawing);
        std::printf("%-12s %16.1f %18.2f\n", name.c_str(), figures.openMs, figures.dragStepMs);
        // Shows each row as soon as it is measured, even through a pipe.
        std::fflush(stdout);
    }
    return 0;
}
