// Capture in the window against a real RTMP server (nginx's RTMP module, ffmpeg publishing):
// the controls while capturing, the growing size, a drop refused, the stop, Start with the URL
// still in the path box, the window closed during a capture, and a missing rtmpdump. The same
// over HTTP against ffmpeg serving a live FLV, and an HTTP failure (nginx's 404).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "capture/capture_controller.h"
#include "capture/capture_watcher.h"
#include "capture/format_file_size.h"
#include "capture/rtmpdump.h"
#include "http_server.h"
#include "rtmp_server.h"
#include "script_server.h"
#include "test_files.h"
#include "test_process.h"
#include "window/models/tag_list_model.h"
#include "window/widgets/path_edit.h"
#include "window_test_support.h"

namespace {

using presentation::testing::TempFolder;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;
using windowtest::Utf8;

// The rows of the tag list with the given type text.
int RowsOfType(const TagListModel& model, const QString& type) {
    // Compares the displayed text, so the type must be given in the language the rows are shown
    // in.
    int rows = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 1).data().toString() == type) ++rows;
    }
    return rows;
}

// Gives each test its own live stream, data folder, message recorder and shown window.
class WindowCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_live = std::make_unique<capturetest::LiveStream>(m_serverFolder.path());
        // A skip or a failed ASSERT in SetUp keeps GoogleTest from running the test body, so the
        // tests may use the window without checking it for null.
        if (m_live->skipReason()) GTEST_SKIP() << *m_live->skipReason();
        ASSERT_TRUE(m_live->ready()) << m_live->failure();
        window = MakeWindow(m_folder.path());
        window->show();
    }

    const MainControls& controls() const { return window->controls(); }
    // Capture files are named after the last part of the URL, as .../live/second gives second.flv
    // further down, so this path fits a stream called "test".
    std::string captureFile() const { return window->dataFolder() + "test.flv"; }
    // Returns 0 when there is no process. Tests keep the number from the time the tool runs,
    // because after a stop there may be no process object left to ask.
    std::uint32_t toolPid() const {
        const auto& process = capture::rtmpdumpProcess();
        return process ? process->pid() : 0;
    }

    // Members are destroyed in reverse order: the window goes first, then the recorder and the
    // stream, and the folders last. Declaring the window earlier would let it outlive the things
    // it works with.
    TempFolder m_serverFolder;
    TempFolder m_folder;
    std::unique_ptr<capturetest::LiveStream> m_live;
    MessageRecorder messages;
    std::unique_ptr<CVexlorDlg> window;
};

TEST_F(WindowCaptureTest, CapturesStopsAndStartAnalysesTheCapturedFile) {
    const QString url = QString::fromStdString(m_live->url());
    controls().pathEdit->setText(url);
    // The click is handled before mouseClick returns, so the controls can be checked at once
    // without running the event loop.
    QTest::mouseClick(controls().rtmpStartButton, Qt::LeftButton);

    EXPECT_FALSE(controls().pathEdit->isEnabled());
    EXPECT_TRUE(controls().rtmpStartButton->isHidden());
    EXPECT_FALSE(controls().rtmpStopButton->isHidden());
    EXPECT_FALSE(controls().sizeLabel->isHidden());
    EXPECT_FALSE(controls().sizeCaption->isHidden());
    const std::uint32_t pid = toolPid();
    ASSERT_NE(pid, 0u);

    // The label follows the file as it grows. The wait covers a couple of seconds of the
    // stream: its first key frame alone can take most of 20 KB, and the analysis below asks
    // for more than ten video tags.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return capture::CaptureFileSize(captureFile()) > 60000; }, 20000));
    // The label is waited for separately because the file may have grown before the window shows
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls().sizeLabel->text().endsWith("KB"); }, 3000))
        << controls().sizeLabel->text().toStdString();

    // A file dropped meanwhile is refused; the path box keeps its URL.
    window->OnDropFiles({QUrl::fromLocalFile("/data/other.flv")});
    // Compares the whole list, so it also shows that starting and growing brought up no message of
    // their own.
    EXPECT_EQ(messages.texts(), QStringList{"rtmp流正在下载!"});
    EXPECT_EQ(controls().pathEdit->text(), url);

    QTest::mouseClick(controls().rtmpStopButton, Qt::LeftButton);
    EXPECT_TRUE(controls().pathEdit->isEnabled());
    EXPECT_FALSE(controls().rtmpStartButton->isHidden());
    EXPECT_TRUE(controls().rtmpStopButton->isHidden());
    // A freed pid can be given to another program, so the name goes along with the number.
    EXPECT_TRUE(capturetest::ProcessGone(static_cast<pid_t>(pid), "rtmpdump"));
    // The last size stays visible after the stop.
    EXPECT_FALSE(controls().sizeLabel->isHidden());

    // Drops the refusal message, so that the comparison below sees only what the analysis reports.
    messages.clear();
    QTest::mouseClick(controls().startButton, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});
    EXPECT_GT(RowsOfType(*window->tagListModel(), "Video"), 10);
    EXPECT_GT(RowsOfType(*window->tagListModel(), "Audio"), 10);
    // The path box still holds the URL; the session must have opened the captured file in its
    // place.
    EXPECT_EQ(window->session().filePath(), captureFile());
}

TEST_F(WindowCaptureTest, ServerGoingAwayReturnsTheWindowToStopped) {
    controls().pathEdit->setText(QString::fromStdString(m_live->url()));
    QTest::mouseClick(controls().rtmpStartButton, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return capture::CaptureFileSize(captureFile()) > 0; }, 15000));
    // Stopped only after the file has some bytes, so this tests the end of a running capture and
    // not a failed connection.
    m_live->server().Stop();

    // The end of the tool reaches the window through the event loop, which qWaitFor keeps running.
    // The controls must then be as they are after the stop button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }, 15000));
    EXPECT_EQ(messages.texts(), QStringList{"rtmp下载已结束!"});
    EXPECT_TRUE(controls().pathEdit->isEnabled());
    EXPECT_FALSE(controls().rtmpStartButton->isHidden());
    EXPECT_TRUE(controls().rtmpStopButton->isHidden());
}

TEST_F(WindowCaptureTest, ClosingTheWindowStopsTheTool) {
    controls().pathEdit->setText(QString::fromStdString(m_live->url()));
    QTest::mouseClick(controls().rtmpStartButton, Qt::LeftButton);
    const std::uint32_t pid = toolPid();
    ASSERT_NE(pid, 0u);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return capture::CaptureFileSize(captureFile()) > 0; }, 15000));

    QTest::mouseClick(controls().exitButton, Qt::LeftButton);
    // Checked before the window object is destroyed, so it is the exit button and not the
    // destructor that has to end the tool.
    EXPECT_TRUE(capturetest::ProcessGone(static_cast<pid_t>(pid), "rtmpdump"));
    // Destroys the window while the event loop can still run, so an update left pending would now
    // reach a dead object during the wait below.
    window.reset();
    // No size update reaches the window that has gone.
    QTest::qWait(700);
}

TEST(WindowCaptureWithoutTool, MissingRtmpdumpIsToldAndTheWindowStaysIdle) {
    // The bare name means that the tool is looked up through PATH, which the test can change. A
    // copy beside the program would start regardless of PATH, and the failure could not be
    // provoked.
    if (capture::rtmpdumpPath() != capture::kRtmpdumpName) {
        GTEST_SKIP() << "an rtmpdump lies beside the test program";
    }
    TempFolder folder;
    MessageRecorder messages;
    const char* path = std::getenv("PATH");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string savedPath = path ? path : "";
    // The folder holds no rtmpdump, so the lookup finds nothing even on a machine where the tool
    // is installed.
    setenv("PATH", folder.path().c_str(), 1);
    auto window = MakeWindow(folder.path());
    window->controls().pathEdit->setText("rtmp://127.0.0.1:1/live/test");
    QTest::mouseClick(window->controls().rtmpStartButton, Qt::LeftButton);
    // Put back before the first ASSERT, whose early return would otherwise leave the changed PATH
    // to later tests.
    setenv("PATH", savedPath.c_str(), 1);

    ASSERT_EQ(messages.texts().size(), 1);
    // Only the fixed beginning is compared; the reason after the colon is left open.
    EXPECT_TRUE(messages.texts()[0].startsWith("rtmpdump启动失败: "))
        << messages.texts()[0].toStdString();
    EXPECT_TRUE(window->controls().pathEdit->isEnabled());
    EXPECT_FALSE(window->controls().rtmpStartButton->isHidden());
    EXPECT_TRUE(window->controls().rtmpStopButton->isHidden());
}

// After a capture of "first", a start of "second" that fails: Start with the second URL in the
// path box looks for the second capture's file, which was never made.
TEST(WindowCaptureWithoutTool, FailedStartLeavesStartTheFileOfTheCaptureThatNeverBegan) {
    if (capture::rtmpdumpPath() != capture::kRtmpdumpName) {
        GTEST_SKIP() << "an rtmpdump lies beside the test program";
    }
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    // What the capture of rtmp://127.0.0.1/live/first left.
    const std::string first = window->dataFolder() + "first.flv";
    // No capture has run to create this folder, and copy_file does not create missing directories.
    std::filesystem::create_directories(window->dataFolder());
    // The earlier file exists and has a complete FLV header. If Start wrongly fell back to it,
    // opening would not fail and the message below would differ.
    std::filesystem::copy_file(folder.write("clip.flv", presentation::testing::FlvHeader()), first);
    // Puts the session in the state after a finished capture without running one.
    window->session().setCaptureFilePath(first);

    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    setenv("PATH", folder.path().c_str(), 1);
    window->controls().pathEdit->setText("rtmp://127.0.0.1:1/live/second");
    QTest::mouseClick(window->controls().rtmpStartButton, Qt::LeftButton);
    setenv("PATH", savedPath.c_str(), 1);
    QTest::mouseClick(window->controls().startButton, Qt::LeftButton);

    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_TRUE(messages.texts()[0].startsWith("rtmpdump启动失败: "));
    // The second message comes from Start: second.flv was never written, so there is nothing to
    // open.
    EXPECT_EQ(messages.texts()[1], QString("Failed to open file!"));
    // The path of the second capture is kept even though opening it failed, so first.flv is not
    // analysed by mistake.
    EXPECT_EQ(window->session().filePath(), window->dataFolder() + "second.flv");
}

TEST(WindowCaptureWithoutTool, PathBoxWithoutRtmpHidesTheSizeLabelsAtTheNextNotification) {
    TempFolder folder;
    auto window = MakeWindow(folder.path());
    window->controls().pathEdit->setText("rtmp://127.0.0.1/live/test");
    // The labels are shown by hand, since no capture runs here that would do it.
    window->controls().sizeLabel->show();
    window->controls().sizeCaption->show();
    window->controls().limitCheck->click();
    // isHidden reports the label's own flag. isVisible would be false in any case, because this
    // window is never shown.
    EXPECT_FALSE(window->controls().sizeCaption->isHidden());

    // Setting the text is enough to update the labels; no click follows before the checks.
    window->controls().pathEdit->setText("/data/clip.flv");
    EXPECT_TRUE(window->controls().sizeLabel->isHidden());
    EXPECT_TRUE(window->controls().sizeCaption->isHidden());
}

TEST(WindowHttpCapture, CapturesStopsAndStartAnalysesTheCapturedFile) {
    TempFolder serverFolder;
    capturetest::HttpFlvSource source(serverFolder.path());
    ASSERT_TRUE(source.ready()) << source.failure();
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    const MainControls& c = window->controls();
    const std::string file = window->dataFolder() + "room.flv";
    // The query goes to the server but takes no part in the file name, which is expected to be
    // plain room.flv.
    const QString url = QString::fromStdString(source.url() + "?sign=abc");
    c.pathEdit->setText(url);
    QTest::mouseClick(c.rtmpStartButton, Qt::LeftButton);
    EXPECT_FALSE(c.pathEdit->isEnabled());
    EXPECT_TRUE(c.rtmpStartButton->isHidden());
    EXPECT_FALSE(c.rtmpStopButton->isHidden());
    EXPECT_FALSE(c.sizeLabel->isHidden());

    ASSERT_TRUE(QTest::qWaitFor([&] { return capture::CaptureFileSize(file) > 60000; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.sizeLabel->text().endsWith("KB"); }, 3000))
        << c.sizeLabel->text().toStdString();
    // Notifications leave the labels of an HTTP URL shown.
    c.limitCheck->click();
    EXPECT_FALSE(c.sizeLabel->isHidden());
    window->OnDropFiles({QUrl::fromLocalFile("/data/other.flv")});
    // The refusal names the kind of capture that is running, here http where the RTMP test expects
    // rtmp.
    EXPECT_EQ(messages.texts(), QStringList{"http流正在下载!"});
    EXPECT_EQ(c.pathEdit->text(), url);

    QTest::mouseClick(c.rtmpStopButton, Qt::LeftButton);
    EXPECT_TRUE(c.pathEdit->isEnabled());
    EXPECT_FALSE(c.rtmpStartButton->isHidden());
    EXPECT_TRUE(c.rtmpStopButton->isHidden());
    // The label must match the file exactly after the stop, so the last size has to be taken once
    // the final bytes are written, not at the last regular update.
    EXPECT_EQ(c.sizeLabel->text().toStdString(),
              capture::FormatFileSize(capture::CaptureFileSize(file)));

    messages.clear();
    QTest::mouseClick(c.startButton, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});
    EXPECT_GT(RowsOfType(*window->tagListModel(), "Video"), 10);
    EXPECT_GT(RowsOfType(*window->tagListModel(), "Audio"), 10);
    // The file was found from the capture, although the path box holds a URL with a query.
    EXPECT_EQ(window->session().filePath(), file);
}

TEST(WindowHttpCapture, FailureIsToldOnceAndTheWindowIsIdleAgain) {
    TempFolder serverFolder;
    capturetest::HttpServer server(serverFolder.path(), "http://127.0.0.1:1/");
    // A server that cannot be used here skips the test, while one that should run and does not
    // fails it.
    if (server.skipReason()) GTEST_SKIP() << *server.skipReason();
    ASSERT_TRUE(server.running()) << server.failure();
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    const MainControls& c = window->controls();
    c.pathEdit->setText(QString::fromStdString(server.url("/missing.flv")));
    QTest::mouseClick(c.rtmpStartButton, Qt::LeftButton);
    // The request is still open at this point: the 404 arrives later through the event loop, so
    // the box is locked first.
    EXPECT_FALSE(c.pathEdit->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }, 15000));
    // The whole text is compared, including the status code, and the list must hold this one
    // message only.
    EXPECT_EQ(messages.texts(),
              QStringList{Utf8("http下载失败: The requested URL returned error: 404")});
    EXPECT_TRUE(c.pathEdit->isEnabled());
    EXPECT_FALSE(c.rtmpStartButton->isHidden());
    EXPECT_TRUE(c.rtmpStopButton->isHidden());
    // The controller must agree with the controls, or the window would look ready while the
    // capture still counted as running.
    EXPECT_EQ(window->captureController().state(), capture::CaptureState::Idle);
    // A refused download leaves no file behind that a later Start could take for a capture.
    EXPECT_FALSE(std::filesystem::exists(window->dataFolder() + "missing.flv"));
}

// A server that answers with its headers and then sends nothing: once the window's setting has
// gone by without media, one message box says why and the window is idle again.
TEST(WindowHttpCapture, AStreamWithoutMediaFailsAfterTheSettingsTime) {
    capturetest::ScriptServer server({capturetest::ScriptServer::Answer::Headers, {}});
    ASSERT_TRUE(server.ready()) << server.failure();
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    capture::HttpOptions options;
    options.noMediaSeconds = 1;
    window->setHttpOptions(options);
    const MainControls& c = window->controls();
    c.pathEdit->setText(QString::fromStdString(server.url()));
    QTest::mouseClick(c.rtmpStartButton, Qt::LeftButton);
    EXPECT_FALSE(c.pathEdit->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts().isEmpty(); }, 30000));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(Utf8("http下载失败: Operation too slow")))
        << messages.texts()[0].toStdString();
    EXPECT_TRUE(c.pathEdit->isEnabled());
    EXPECT_EQ(window->captureController().state(), capture::CaptureState::Idle);
    EXPECT_FALSE(std::filesystem::exists(window->dataFolder() + "room.flv"));
}

}  // namespace
