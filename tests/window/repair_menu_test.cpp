// "Save repaired copy…" in the window: the save dialog, the one message with the outcome and the
// counts, and the list of changes; cancelled, nothing is written.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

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
