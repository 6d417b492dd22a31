// "Save repaired copy…" in the window: the save dialog, the one message with the outcome and the
// counts, and the list of changes; cancelled, nothing is written.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <string_view>

#include "dialogs/check_findings_model.h"
#include "dialogs/checkdlg.h"
#include "test_files.h"
#include "window_test_support.h"

namespace {

using presentation::testing::AppendTagData;
using presentation::testing::Bytes;
using presentation::testing::TempFolder;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;

// Replaces the save dialog while it lives.
class SavePathAnswer {
public:
    explicit SavePathAnswer(QString answer) {
        CVexlorDlg::setSavePathHook([this, answer](const QString& suggested) {
            m_suggested = suggested;
            return answer;
        });
    }
    ~SavePathAnswer() { CVexlorDlg::setSavePathHook({}); }
    SavePathAnswer(const SavePathAnswer&) = delete;
    SavePathAnswer& operator=(const SavePathAnswer&) = delete;
    const QString& suggested() const { return m_suggested; }

private:
    QString m_suggested;
};

// Video tags whose timestamp goes back at row 2.
Bytes BackInTime() {
    Bytes file = presentation::testing::FlvHeader();
    AppendTagData(file, 9, 0, {0x22, 0x00, 0x01, 0x02});
    AppendTagData(file, 9, 80, {0x22, 0x00, 0x01, 0x02});
    AppendTagData(file, 9, 20, {0x22, 0x00, 0x01, 0x02});
    return file;
}

TEST(RepairMenuTest, SavesTheCopyThenTellsTheOutcomeAndListsTheChanges) {
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    EXPECT_FALSE(window->repairAction()->isEnabled());
    const std::string input = folder.write("back.flv", BackInTime()).string();
    window->StartWith(QString::fromStdString(input));
    ASSERT_TRUE(window->repairAction()->isEnabled());
    messages.clear();

    const std::filesystem::path out = folder.path() / "fixed.flv";
    SavePathAnswer answer(QString::fromStdString(out.string()));
    // The list runs its own loop: a timer looks for it there, and gives up after a while so
    // that a list that never opens fails the test instead of blocking it.
    QString title;
    int rows = 0;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* changes = qobject_cast<CCheckDlg*>(QApplication::activeModalWidget());
        if (changes) {
            title = changes->windowTitle();
            rows = changes->model()->rowCount();
            changes->close();
        }
        if (changes || ++polls > 250) poll.stop();
    });
    poll.start(20);
    window->repairAction()->trigger();
    poll.stop();

    EXPECT_EQ(answer.suggested().toStdString(), (folder.path() / "back-repaired.flv").string());
    EXPECT_TRUE(std::filesystem::exists(out));
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith("written: " + QString::fromStdString(out.string())))
        << messages.texts()[0].toStdString();
    EXPECT_TRUE(messages.texts()[0].contains("change(s)")) << messages.texts()[0].toStdString();
    EXPECT_EQ(title, "Repair");
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(window->controls().startButton->isEnabled());
}

// onMetaData with a duration of 45 s, then video tags whose timestamp goes back at row 3.
Bytes MetaDataThenBackInTime() {
    Bytes metaData = {0x02, 0x00, 0x0A};
    for (char c : std::string_view("onMetaData")) metaData.push_back(static_cast<std::uint8_t>(c));
    metaData.insert(metaData.end(), {0x08, 0, 0, 0, 1, 0x00, 0x08});
    for (char c : std::string_view("duration")) metaData.push_back(static_cast<std::uint8_t>(c));
    metaData.insert(metaData.end(), {0x00, 0x40, 0x46, 0x80, 0, 0, 0, 0, 0});  // 45 s
    metaData.insert(metaData.end(), {0x00, 0x00, 0x09});
    Bytes file = {'F', 'L', 'V', 1, 1, 0, 0, 0, 9, 0, 0, 0, 0};  // video only
    AppendTagData(file, 18, 0, metaData);
    AppendTagData(file, 9, 0, {0x22, 0x00, 0x01, 0x02});
    AppendTagData(file, 9, 80, {0x22, 0x00, 0x01, 0x02});
    AppendTagData(file, 9, 20, {0x22, 0x00, 0x01, 0x02});
    return file;
}

// The list of changes names the row of each change that lies in a listed tag (onMetaData is
// row 0), none for one in the file header, and says how many changes there are, as the command
// line does.
TEST(RepairMenuTest, TheChangesNameTheirRowsAndCountThemselves) {
    const struct {
        const char* name;
        Bytes file;
        QStringList rows;
        QString summary;
    } cases[] = {
        // The header's flags, the onMetaData written before the first tag, a tag.
        {"header and tags",
         BackInTime(),
         {"", "0", "2"},
         "3 change(s): 1 error(s), 2 warning(s) mended"},
        {"onMetaData and a tag",
         MetaDataThenBackInTime(),
         {"0", "3"},
         "2 change(s): 1 error(s), 1 warning(s) mended"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        MessageRecorder messages;
        auto window = MakeWindow(folder.path());
        window->show();
        window->StartWith(QString::fromStdString(folder.write("in.flv", c.file).string()));
        SavePathAnswer answer(QString::fromStdString((folder.path() / "out.flv").string()));
        QStringList rows;
        QString summary;
        QTimer poll;
        int polls = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* changes = qobject_cast<CCheckDlg*>(QApplication::activeModalWidget());
            if (changes) {
                for (int row = 0; row < changes->model()->rowCount(); ++row) {
                    rows << changes->model()->index(row, 3).data().toString();
                }
                summary = changes->summaryLabel()->text();
                changes->close();
            }
            if (changes || ++polls > 250) poll.stop();
        });
        poll.start(20);
        window->repairAction()->trigger();
        poll.stop();
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(summary, c.summary) << c.name;
    }
}

TEST(RepairMenuTest, CancelledWritesNothingAndRefusedSaysWhy) {
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    const std::string input = folder.write("back.flv", BackInTime()).string();
    window->StartWith(QString::fromStdString(input));
    messages.clear();
    {
        SavePathAnswer cancel(QString{});
        window->repairAction()->trigger();
    }
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "back-repaired.flv"));
    {
        SavePathAnswer itself(QString::fromStdString(input));
        window->repairAction()->trigger();
    }
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith("nothing written: "))
        << messages.texts()[0].toStdString();
}

}  // namespace
