// The context menu's "Details…": the selected row's fields beside its bytes, a selected field
// marked in the hex view, a clicked byte selecting its field.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <cstdlib>
#include <functional>

#include "dialogs/detailsdlg.h"
#include "dialogs/dissect_tree_model.h"
#include "hexview/hex_view.h"
#include "test_files.h"
#include "window_test_support.h"

namespace {

using presentation::testing::TempFolder;
using windowtest::LanguageScope;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;

// The first index, depth first, whose field is named `name`.
QModelIndex Find(const DissectTreeModel& model, const std::string& name,
                 const QModelIndex& at = {}) {
    for (int row = 0; row < model.rowCount(at); ++row) {
        const QModelIndex index = model.index(row, 0, at);
        if (model.field(index)->name == name) return index;
        const QModelIndex inner = Find(model, name, index);
        if (inner.isValid()) return inner;
    }
    return {};
}

// Opens the details of `row` and runs `inside` on the dialog while it is open.
bool WithDetails(CVexlorDlg& window, int row, const std::function<void(CDetailsDlg&)>& inside) {
    window.controls().tagList->selectRow(row);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* details = qobject_cast<CDetailsDlg*>(QApplication::activeModalWidget());
        if (!details) return;
        opened = true;
        inside(*details);
        details->close();
    });
    window.detailsAction()->trigger();
    return opened;
}

class DetailsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs ffmpeg";
        file = folder.path() / "movie.flv";
        const std::string command =
            "ffmpeg -v error -f lavfi -i testsrc=size=176x144:rate=25 -f lavfi -i sine -t 1 "
            "-c:v libx264 -bf 2 -pix_fmt yuv420p -c:a aac -y '" +
            file.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    TempFolder folder;
    std::filesystem::path file;
};

TEST_F(DetailsDialogTest, ASelectedFieldMarksItsBytesAndAClickedByteSelectsItsField) {
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    window->StartWith(QString::fromStdString(file.string()));
    window->session().WaitForLoader();

    // Row 3 is the first coded frame (script data, AVC and AAC sequence headers before it).
    const bool opened = WithDetails(*window, 3, [&](CDetailsDlg& details) {
        DissectTreeModel& model = *details.model();
        QAbstractItemModelTester tester(&model);
        ASSERT_EQ(model.rowCount(), 3);
        EXPECT_EQ(model.index(0, 0).data().toString(), "TagHeader");
        EXPECT_EQ(model.index(1, 0).data().toString(), "VIDEODATA");
        EXPECT_EQ(model.index(2, 0).data().toString(), "PreviousTagSize");

        const QModelIndex slice = Find(model, "slice_type");
        ASSERT_TRUE(slice.isValid());
        EXPECT_EQ(slice.siblingAtColumn(1).data().toString(), "7 (I)");
        details.treeView()->setCurrentIndex(slice);
        const engine::DissectField* field = model.field(slice);
        EXPECT_EQ(details.hexView()->markBegin(), static_cast<std::uint64_t>(field->offset));
        EXPECT_EQ(details.hexView()->markCount(), field->length);

        const QModelIndex time = Find(model, "CompositionTime");
        ASSERT_TRUE(time.isValid());
        emit details.hexView()->byteClicked(static_cast<quint64>(model.field(time)->offset + 1));
        EXPECT_EQ(details.treeView()->currentIndex(), time);

        if (const char* shot = std::getenv("TAGORA_DETAILS_SHOT")) {
            details.treeView()->expandAll();
            details.treeView()->setCurrentIndex(slice);
            details.grab().save(QString::fromLocal8Bit(shot));
        }
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(messages.texts(), QStringList{"Finish!"});
}

TEST_F(DetailsDialogTest, HeadersInTheLayoutsLanguageAndFieldNamesAsTheFormatsName) {
    LanguageScope chinese(engine::UiLanguage::Chinese);
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->show();
    window->StartWith(QString::fromStdString(file.string()));
    window->session().WaitForLoader();
    EXPECT_EQ(window->detailsAction()->text(), QString::fromUtf8("详细信息…"));
    const bool opened = WithDetails(*window, 1, [](CDetailsDlg& details) {
        const DissectTreeModel& model = *details.model();
        EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("字段"));
        EXPECT_TRUE(Find(model, "AVCDecoderConfigurationRecord").isValid());
        EXPECT_EQ(details.windowTitle(), QString::fromUtf8("标签 1"));
    });
    EXPECT_TRUE(opened);
}

}  // namespace
