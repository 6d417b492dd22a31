// Times the timeline dialog on a long stream: from the click (the dialog made, its four charts'
// points read from the timeline and decimated) to the first painted frame of every chart. The
// timeline is that of HOURS hours of 25 fps video (a key frame every 50 frames, then P and B
// frames) and 43 AAC frames a second, fed to it frame by frame as a walk would.
//
//   timeline_dialog_bench [HOURS|FILE.flv] [PNG]   (default 24 hours; FILE.flv: the timeline of
//                                                  that file; PNG: a picture of the dialog)

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/timelinedlg.h"
#include "engine/flv_parser.h"
#include "engine/timeline.h"
#include "engine/timeline_observer.h"

namespace {

constexpr int kRuns = 3;

class PaintWatch : public QObject {
public:
    int painted = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++painted;
        return QObject::eventFilter(watched, event);
    }
};

engine::Timeline MakeTimeline(double hours) {
    engine::Timeline timeline;
    const auto end = static_cast<std::uint64_t>(hours * 3'600'000);
    std::uint64_t frame = 0;
    std::uint64_t audio = 0;
    for (std::uint64_t t = 0; t < end; t += 40, ++frame) {
        const std::uint64_t inGop = frame % 50;
        const engine::PictureType type = inGop == 0       ? engine::PictureType::I
                                         : inGop % 3 == 0 ? engine::PictureType::P
                                                          : engine::PictureType::B;
        const std::uint32_t bytes = inGop == 0 ? 12000 : 300 + static_cast<std::uint32_t>(t % 400);
        timeline.Add({true, static_cast<std::uint32_t>(t), bytes, inGop == 0, type});
        for (; audio * 1024 * 1000 / 44100 <= t; ++audio) {
            const auto at = static_cast<std::uint32_t>(audio * 1024 * 1000 / 44100);
            // A drift that comes and goes, so the drift chart has a shape.
            const std::uint32_t shift = (t / 600'000) % 7 == 3 ? 1500 : 20;
            timeline.Add({false, at + shift, 200});
        }
    }
    return timeline;
}

class Quiet : public engine::TagListener {
public:
    bool OnFlvTag(int, int, std::uint32_t, int, std::uint8_t, std::string_view) override {
        return false;
    }
    void OnFlvMessage(std::string_view) override {}
};

engine::Timeline WalkFile(const std::string& path) {
    engine::FlvParser parser;
    engine::TimelineObserver observer;
    Quiet quiet;
    parser.ParseFLVFile(path, {}, quiet, &observer);
    return observer.timeline();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string source = argc > 1 ? argv[1] : "24";
    const bool file = source.ends_with(".flv");
    const double hours = file ? 0 : std::atof(source.c_str());
    QElapsedTimer clock;
    clock.start();
    const engine::Timeline timeline = file ? WalkFile(source) : MakeTimeline(hours);
    std::printf("timeline of %.1f h: %llu rows, %zu GOPs, fed in %.0f ms\n", hours,
                static_cast<unsigned long long>(timeline.rowCount()), timeline.gops().size(),
                clock.nsecsElapsed() / 1e6);
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        PaintWatch watch;
        clock.restart();
        CTimelineDlg dialog(timeline, 1000);
        for (int i = 0; i < presentation::kTimelineChartCount; ++i) {
            dialog.chart(static_cast<presentation::TimelineChartKind>(i))
                ->viewport()
                ->installEventFilter(&watch);
        }
        dialog.show();
        while (watch.painted < presentation::kTimelineChartCount)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        best = std::min(best, clock.nsecsElapsed() / 1e6);
        if (run == 0 && argc > 2) dialog.grab().save(QString::fromLocal8Bit(argv[2]));
    }
    std::printf("timeline dialog open to paint: %.1f ms (best of %d)\n", best, kRuns);
    return 0;
}
