// Shows one dialog for a look at it (not a test):
//   dialogs_demo video|audio FILE.flv     the chart of a file's analysis
//   dialogs_demo video|audio --points N   the chart of N intervals of about 40 ms, with spikes
//   dialogs_demo about en|zh              the About box in one language
//   dialogs_demo check FILE.flv           the stream check's findings of a file (with resync)

#include <QApplication>
#include <QStyle>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/aboutdlg.h"
#include "dialogs/checkdlg.h"
#include "dialogs/tarvoaudio.h"
#include "dialogs/tarvovideo.h"
#include "engine/check/stream_check.h"
#include "engine/flv_parser.h"
#include "engine/resource_strings.h"

namespace {

// Ignores the tags and passes the parser's messages on to stderr.
class PrintingListener : public engine::TagListener {
public:
    bool OnFlvTag(int, int, std::uint32_t, int, std::uint8_t, std::string_view) override {
        return true;
    }
    void OnFlvMessage(std::string_view text) override {
        // A string_view need not end in a zero byte, so the length goes along as the precision,
        // which printf takes as an int.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
};

// Values run from 38 to 42 with rare spikes: i = 13 gives 38 + 2 + 400 = 440, and i = 7 gives 38 +
// 3 - 200 = -159.
std::vector<presentation::ChartPoint> MadeUpPoints(int count) {
    std::vector<presentation::ChartPoint> points;
    for (int i = 0; i < count; ++i) {
        const double spike = i % 997 == 13 ? 400 : (i % 991 == 7 ? -200 : 0);
        points.push_back({double(i), 38 + (i * 7919 % 5) + spike});
    }
    return points;
}

// Returns the exit code as well, so main can leave with one statement.
int Usage() {
    std::fprintf(stderr,
                 "usage: dialogs_demo video|audio FILE | --points N; dialogs_demo about en|zh;\n"
                 "       dialogs_demo check FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the argument count is checked, because QApplication removes the options it
    // knows from argc and argv. The style used next needs it too.
    QApplication app(argc, argv);
    QApplication::setWindowIcon(app.style()->standardIcon(QStyle::SP_ComputerIcon));
    if (argc != 3 && argc != 4) return Usage();
    const std::string what = argv[1];
    if (what == "about") {
        // Anything other than zh shows English.
        engine::SetUiLanguage(std::string(argv[2]) == "zh" ? engine::UiLanguage::Chinese
                                                           : engine::UiLanguage::English);
        CAboutDlg about;
        // The process exit code is the dialog's result: 1 when accepted, 0 when rejected.
        return about.exec();
    }
    if (what == "check") {
        engine::FlvParser parser;
        engine::StreamCheck check;
        PrintingListener listener;
        engine::ParseOptions options;
        options.resync = true;
        // The check collects its findings during this parse, so the dialog can be built only
        // afterwards.
        parser.ParseFLVFile(argv[2], options, listener, &check);
        CCheckDlg dialog(check.findings(), check.errorCount(), check.warningCount());
        QObject::connect(&dialog, &CCheckDlg::rowActivated,
                         [](int row) { std::fprintf(stderr, "row %d\n", row); });
        return dialog.exec();
    }
    if (what != "video" && what != "audio") return Usage();
    // Declared before the dialog and therefore destroyed after it.
    engine::FlvParser parser;
    const bool madeUp = std::string(argv[2]) == "--points";
    // Guarantees that argv[3] exists for the count read below.
    if (madeUp && argc != 4) return Usage();
    if (!madeUp) {
        PrintingListener listener;
        parser.ParseFLVFile(argv[2], {}, listener);
    }
    std::unique_ptr<QDialog> dialog;
    // Both dialogs use the same chart class, so one pointer serves either. It is only borrowed;
    // the dialog is what gets deleted.
    CTchartvideo* chart = nullptr;
    if (what == "video") {
        auto* video = new Tarvovideo(parser);
        chart = video->chart();
        dialog.reset(video);
    } else {
        auto* audio = new Tarvoaudio(parser);
        chart = audio->chart();
        dialog.reset(audio);
    }
    if (madeUp) {
        chart->ClearChartSeries();
        // A count that is not a number reads as 0 and leaves the chart empty.
        chart->AddChartPoints(MadeUpPoints(std::atoi(argv[3])));
    }
    return dialog->exec();
}
