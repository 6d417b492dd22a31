// The hex panel in the window: the loader after each Start, a click that shows the tag's bytes
// once they are loaded and refuses before, Show all, two quick Starts, and the window closed
// while its loader reads.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "hex_reference.h"
#include "presentation/hex/copy_texts.h"
#include "presentation/hex/hex_loader.h"
#include "presentation/hex/hex_store.h"
#include "test_files.h"
#include "window/models/tag_list_model.h"
#include "window_test_support.h"

namespace {

using presentation::testing::AppendTag;
using presentation::testing::Bytes;
using presentation::testing::ReferenceHexLines;
using presentation::testing::ReferenceTagHex;
using presentation::testing::TempFolder;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;

// Holds the window's loader after each read of 16 bytes until the test opens it.
class LoaderGate {
public:
    presentation::HexLoadOptions options() {
        presentation::HexLoadOptions options;
        options.readBytes = 16;
        options.onProgress = [this](std::uint64_t) {
            std::unique_lock guard(m_lock);
            m_opened.wait(guard, [this] { return m_open; });
        };
        return options;
    }
    void open() {
        std::lock_guard guard(m_lock);
        m_open = true;
        m_opened.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_open = false;
};

// The file header, then a script tag of DataSize 300 at offset 13 (segment 13 to 327) and a
// video tag after it.
Bytes ScriptTagFile() {
    Bytes file = presentation::testing::FlvHeader();
    AppendTag(file, 18, 300, 0);
    AppendTag(file, 9, 20, 40, 0x22);
    return file;
}

// What the view shows for the script tag: 20 lines counted from its first byte (0x12).
std::string ScriptTagText(const Bytes& file) {
    std::string text;
    for (std::size_t i = 13; i <= 327; ++i) {
        char group[3];
        std::snprintf(group, sizeof group, "%02X", file[i]);
        text += group;
        const std::size_t n = i - 13 + 1;
        if (i != 327) text += n % 16 == 0 ? '\n' : ' ';
    }
    return text;
}

class HexPanelTest : public ::testing::Test {
protected:
    HexPanelTest() : window(MakeWindow(folder.path())) { window->show(); }
    ~HexPanelTest() override {
        gate.open();
        window.reset();
    }

    void start(const std::string& name, const Bytes& file) {
        window->StartWith(QString::fromStdString(folder.write(name, file).string()));
    }
    void clickRow(int row) {
        QTableView* list = window->controls().tagList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(window->tagListModel()->index(row, 2)).center());
    }
    hexview::HexView& view() { return *window->controls().hexView; }
    std::string viewText() { return view().layout().text(); }
    std::string copiedText() {
        view().selectAll();
        view().copy();
        return QApplication::clipboard()->text().toStdString();
    }
    // Waits for the inspection of a click to reach the window.
    bool waitForView() {
        return QTest::qWaitFor([&] { return view().layout().byteCount() > 0; }, 5000);
    }

    TempFolder folder;
    LoaderGate gate;
    MessageRecorder messages;
    std::unique_ptr<CVexlorDlg> window;
};

TEST_F(HexPanelTest, ClickOnALoadedRowShowsTheTagsBytesCountedFromItsFirstByte) {
    const Bytes file = ScriptTagFile();
    start("script.flv", file);
    window->session().WaitForLoader();
    clickRow(0);
    ASSERT_TRUE(waitForView());

    const std::string text = copiedText();
    EXPECT_EQ(text, ScriptTagText(file));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 19);
    EXPECT_TRUE(text.starts_with("12 00 01 2C"));
    EXPECT_TRUE(text.ends_with("00 00 01 37"));
    EXPECT_EQ(text.substr(text.rfind('\n') + 1).size(), 11u * 3 - 1);
    EXPECT_TRUE(view().layout().isTag());
    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});
}

TEST_F(HexPanelTest, ClickBeforeTheLoaderReachedTheTagIsRefusedAndKeepsTheView) {
    window->session().setHexLoadOptions(gate.options());
    start("script.flv", ScriptTagFile());
    clickRow(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.texts().size() == 2; }, 5000));
    EXPECT_EQ(messages.texts(), (QStringList{"Finish!", "文件读取中!"}));
    EXPECT_EQ(view().layout().byteCount(), 0u);
    EXPECT_FALSE(window->controls().hexLoadProgress->isHidden());

    gate.open();
    window->session().WaitForLoader();
    clickRow(0);
    ASSERT_TRUE(waitForView());
    EXPECT_EQ(view().layout().firstByte(), 13u);
    EXPECT_EQ(view().layout().byteCount(), 315u);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->controls().hexLoadProgress->isHidden(); }, 2000));
}

TEST_F(HexPanelTest, ClickBesideTheRowsChangesNothing) {
    start("script.flv", ScriptTagFile());
    window->session().WaitForLoader();
    QTableView* list = window->controls().tagList;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(20, list->viewport()->height() - 5));
    QTest::qWait(100);
    EXPECT_EQ(view().layout().byteCount(), 0u);
    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});
}

TEST_F(HexPanelTest, ShowAllShowsTheLinesLoadedSoFarThenAll) {
    window->session().setHexLoadOptions(gate.options());
    const Bytes file = ScriptTagFile();
    start("script.flv", file);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->session().hexStore().bytesLoaded() == 16; }, 5000));

    QTest::mouseClick(window->controls().showAllButton, Qt::LeftButton);
    EXPECT_FALSE(view().layout().isTag());
    EXPECT_EQ(view().layout().byteCount(), 16u);
    EXPECT_EQ(copiedText().substr(0, 8), "46 4C 56");

    gate.open();
    window->session().WaitForLoader();
    QTest::mouseClick(window->controls().showAllButton, Qt::LeftButton);
    EXPECT_EQ(view().layout().byteCount(), file.size());
    // Show all's lines are the file's blocks of 16, each ended by a line feed.
    const std::string all = copiedText();
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), (file.size() + 15) / 16);
}

TEST_F(HexPanelTest, ClickOnTheFirstFileNeverShowsItsBytesAfterASecondStart) {
    Bytes second = presentation::testing::FlvHeader();
    AppendTag(second, 8, 40, 0, 0xAA);
    start("first.flv", ScriptTagFile());
    window->session().WaitForLoader();
    clickRow(0);
    // The second Start runs before the first click's inspection reaches the window.
    start("second.flv", second);
    window->session().WaitForLoader();
    QTest::qWait(200);
    EXPECT_EQ(view().layout().byteCount(), 0u);

    clickRow(0);
    ASSERT_TRUE(waitForView());
    EXPECT_EQ(view().layout().byteCount(), 55u);
    EXPECT_TRUE(copiedText().starts_with("08 00 00 28"));
    EXPECT_EQ(messages.texts(), (QStringList{"Finish!", "Finish!"}));
}

TEST_F(HexPanelTest, ViewKeepsTheTagAcrossAStartUntilTheNextClick) {
    const Bytes file = ScriptTagFile();
    start("script.flv", file);
    window->session().WaitForLoader();
    clickRow(0);
    ASSERT_TRUE(waitForView());
    start("again.flv", presentation::testing::FlvHeader());
    window->session().WaitForLoader();
    EXPECT_EQ(copiedText(), ScriptTagText(file));
}

TEST_F(HexPanelTest, FileCutDuringTheLoadAnswersAClickBeyondItWithTheLoadersMessage) {
    window->session().setHexLoadOptions(gate.options());
    // A tag of 20000 bytes after the two: longer than what the loader's first read buffers.
    Bytes file = ScriptTagFile();
    AppendTag(file, 9, 20000, 80, 0x22);
    const auto path = folder.write("long.flv", file);
    window->StartWith(QString::fromStdString(path.string()));
    // The loader has read its first block; the file now ends inside the long tag.
    std::filesystem::resize_file(path, 10000);
    gate.open();
    window->session().WaitForLoader();
    ASSERT_LT(window->session().hexStore().bytesLoaded(), file.size());

    clickRow(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.texts().size() == 2; }, 5000));
    EXPECT_EQ(messages.texts().last(), windowtest::Utf8(presentation::kHexFileCutMessage));
    // What the loader did read still shows.
    clickRow(1);
    ASSERT_TRUE(waitForView());
    EXPECT_EQ(view().layout().firstByte(), 328u);
    EXPECT_EQ(messages.texts().size(), 2);
}

TEST_F(HexPanelTest, CopyOfMoreThanTheLimitSaysWhyAndWithTheLimit) {
    // Show all of a file whose text is longer than a copy may be.
    Bytes file = presentation::testing::FlvHeader();
    const std::uint64_t tags = hexview::HexView::kMaxCopyCharacters / 3 / 65536 + 1;
    for (std::uint64_t i = 0; i < tags; ++i) AppendTag(file, 9, 65536, i * 40, 0x22);
    start("big.flv", file);
    window->session().WaitForLoader();
    QTest::mouseClick(window->controls().showAllButton, Qt::LeftButton);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    view().setFocus();
    QTest::keyClick(&view(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view(), Qt::Key_C, Qt::ControlModifier);

    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    ASSERT_EQ(messages.texts().size(), 2);
    const QString refusal = messages.texts().last();
    EXPECT_TRUE(refusal.contains(
        QString::fromStdString(presentation::GroupedDecimal(hexview::HexView::kMaxCopyCharacters))))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(
        QString::fromStdString(presentation::GroupedDecimal(view().selectedLength()))));
}

// A file three times the hex store's budget: the chunks of the first tags have been let go by
// the time they are asked for and are read again, and the texts are those of the whole file.
TEST_F(HexPanelTest, FileLargerThanTheBudgetGivesTheSameTexts) {
    window->session().setHexCacheBudget(presentation::ChunkCache::kChunkBytes);
    Bytes file = ScriptTagFile();
    for (int i = 0; i < 48; ++i) AppendTag(file, 9, 65536, 80 + i * 40, 0x17);
    start("large.flv", file);
    window->session().WaitForLoader();
    ASSERT_EQ(window->session().hexStore().bytesLoaded(), file.size());

    clickRow(0);
    ASSERT_TRUE(waitForView());
    EXPECT_EQ(copiedText(), ScriptTagText(file));
    const int last = window->tagListModel()->rowCount() - 1;
    clickRow(last);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().layout().firstByte() > 327; }, 5000));
    const std::uint64_t begin = file.size() - (11 + 65536 + 4);
    EXPECT_EQ(copiedText(), ReferenceTagHex(file, begin, file.size() - 1));

    QTest::mouseClick(window->controls().showAllButton, Qt::LeftButton);
    EXPECT_EQ(copiedText(), ReferenceHexLines(file, file.size()));
    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});
}

// The file cut after its load, beyond what the cache holds: the view shows what is left and
// says so once, however often it paints the lines that are gone.
TEST_F(HexPanelTest, FileCutAfterTheLoadIsToldOnceByTheView) {
    window->session().setHexCacheBudget(presentation::ChunkCache::kChunkBytes);
    Bytes file = ScriptTagFile();
    for (int i = 0; i < 48; ++i) AppendTag(file, 9, 65536, 80 + i * 40, 0x17);
    const auto path = folder.write("cut.flv", file);
    window->StartWith(QString::fromStdString(path.string()));
    window->session().WaitForLoader();
    QTest::mouseClick(window->controls().showAllButton, Qt::LeftButton);
    std::filesystem::resize_file(path, 1000);

    // The middle of the file: the loader's pass has let go of its chunk.
    window->OnHexViewToggle();
    view().setFocus();
    view().scrollToLine(file.size() / 16 / 2);
    view().viewport()->repaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.texts().size() == 2; }, 5000));
    EXPECT_EQ(messages.texts().last(), windowtest::Utf8(presentation::kHexFileChangedMessage));
    QTest::keyClick(&view(), Qt::Key_PageUp);
    view().viewport()->repaint();
    QTest::qWait(50);
    EXPECT_EQ(messages.texts().size(), 2);
    QTest::keyClick(&view(), Qt::Key_Home);
    view().viewport()->repaint();
    EXPECT_EQ(view().layout().lineText(0), ReferenceTagHex(file, 0, 15));
}

TEST(HexPanelClose, ClosingTheWindowDuringALoadEndsAtOnce) {
    TempFolder folder;
    MessageRecorder messages;
    // About 8 MB read 16 bytes at a time: the load is still running when the window goes.
    Bytes file = presentation::testing::FlvHeader();
    for (int i = 0; i < 128; ++i) AppendTag(file, 9, 65536, i * 40, 0x22);
    auto window = MakeWindow(folder.path());
    presentation::HexLoadOptions slow;
    slow.readBytes = 16;
    window->session().setHexLoadOptions(slow);
    window->show();
    window->StartWith(QString::fromStdString(folder.write("big.flv", file).string()));
    QTest::mouseClick(
        window->controls().tagList->viewport(), Qt::LeftButton, {},
        window->controls().tagList->visualRect(window->tagListModel()->index(0, 1)).center());
    EXPECT_TRUE(window->session().loaderRunning());

    QTest::mouseClick(window->controls().exitButton, Qt::LeftButton);
    window.reset();
    QTest::qWait(50);
}

}  // namespace
