// Follow in the window (offscreen) on a live capture: nginx's RTMP module on loopback, ffmpeg
// pushing 1280x720 H.264 at 4 Mbit/s with AAC in real time, the window's own capture recording it
// and Start with Follow checked. Printed: the time from a tag being written (the capture file
// first reaching its last byte) to its row entering the list, median and 99th percentile; and the
// CPU time of the user-interface thread, where the follow runs, as a share of one core.
//
//   follow_window_latency [SECONDS]     SECONDS of capture, 20 by default
//
// With a DISPLAY the window is shown there (for screenshots of a follow, under Xvfb), and with
// FOLLOW_OPEN_CHECK_MS set the findings dialog opens that many milliseconds into the follow.

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "live_push.h"
#include "rtmp_server.h"
#include "test_process.h"
#include "window/models/tag_list_model.h"
#include "window/vexlordlg.h"
#include "window/widgets/path_edit.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    capturetest::TempFolder folder;
    ::setenv("XDG_DATA_HOME", (folder.path() / "data").c_str(), 1);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    capturetest::RtmpServer server(folder.path() / "nginx");
    if (server.skipReason() || !server.running()) {
        std::fprintf(stderr, "no RTMP server: %s\n", server.failure().c_str());
        return server.skipReason() ? 0 : 1;
    }
    const std::string url = server.url("bench");
    capturetest::TestProcess pusher("ffmpeg", bench::LivePushArguments(url, seconds + 15),
                                    folder.path() / "ffmpeg");
    if (!server.WaitForPublisher("bench", 15s)) {
        std::fprintf(stderr, "ffmpeg did not publish: %s\n", pusher.err().c_str());
        return 1;
    }

    CVexlorDlg::setMessageHook([](const QString&) {});
    CVexlorDlg window(QCoreApplication::applicationDirPath().toStdString());
    window.OnInitDialog();
    window.show();
    window.controls().limitCheck->setChecked(false);
    window.controls().pathEdit->setText(QString::fromStdString(url));
    // The file of an earlier run would be followed until rtmpdump truncates it.
    const std::string capture = window.dataFolder() + "bench.flv";
    std::filesystem::remove(capture);
    window.OnRtmpStart();

    // When the capture file first reached each size, looked at every millisecond.
    std::mutex lock;
    std::vector<std::pair<std::int64_t, Clock::time_point>> written;
    std::atomic<bool> watching{true};
    std::thread watcher([&] {
        while (watching) {
            struct stat st {};
            const std::int64_t size = ::stat(capture.c_str(), &st) == 0 ? st.st_size : 0;
            {
                std::lock_guard guard(lock);
                if (written.empty() || size > written.back().first) {
                    written.emplace_back(size, Clock::now());
                }
            }
            std::this_thread::sleep_for(1ms);
        }
    });
    if (!QTest::qWaitFor(
            [&] {
                return std::filesystem::exists(capture) && std::filesystem::file_size(capture) > 0;
            },
            15000)) {
        std::fprintf(stderr, "the capture did not begin\n");
        watching = false;
        watcher.join();
        return 1;
    }

    std::vector<double> latencies;
    QObject::connect(
        window.tagListModel(), &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) {
            const Clock::time_point now = Clock::now();
            const engine::SegmentList& segments = window.session().parser().segments();
            std::lock_guard guard(lock);
            for (int row = first; row <= last; ++row) {
                const std::size_t index = static_cast<std::size_t>(row) + 1;
                if (index >= segments.size()) continue;
                const std::int64_t end = segments[index].endPos;
                const auto at = std::lower_bound(
                    written.begin(), written.end(), end + 1,
                    [](const auto& e, std::int64_t bytes) { return e.first < bytes; });
                if (at == written.end()) continue;
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(now - at->second).count());
            }
        });

    if (!std::getenv("BASELINE")) {
        window.followAction()->setChecked(true);
        window.OnStart();
    }
    if (const char* openCheck = std::getenv("FOLLOW_OPEN_CHECK_MS")) {
        QTimer::singleShot(std::atoi(openCheck), &window, [&window] { window.OnCheck(); });
    }
    // Only what the follow steps add counts: the rows of the first walk were written earlier.
    latencies.clear();
    const Clock::time_point begin = Clock::now();
    const double cpuBegin = ThreadCpuSeconds();
    QTest::qWait(seconds * 1000);
    const double cpu = ThreadCpuSeconds() - cpuBegin;
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    window.OnRtmpStop();
    watching = false;
    watcher.join();

    std::printf("window follow of a live capture, 1280x720 at 4 Mbit/s, %d s: %zu rows, %.1f MB\n",
                seconds, latencies.size(),
                static_cast<double>(std::filesystem::file_size(capture)) / 1e6);
    std::printf("  written to listed: median %.1f ms, 99th percentile %.1f ms (target < 300)\n",
                Percentile(latencies, 0.5), Percentile(latencies, 0.99));
    std::printf("  CPU of the user-interface thread: %.2f %% of one core (target < 5)\n",
                100.0 * cpu / elapsed);
    return 0;
}
