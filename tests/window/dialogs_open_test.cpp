// The window's buttons and its menu entry open the chart dialogs and the About box, modally,
// in both layouts.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialogs/aboutdlg.h"
#include "dialogs/tarvoaudio.h"
#include "dialogs/tarvovideo.h"
#include "test_files.h"
#include "window_test_support.h"

namespace {

using presentation::testing::AppendTagData;
using presentation::testing::Bytes;
using presentation::testing::TempFolder;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;

// Runs `open` and, once the modal dialog it opens runs, notes the dialog's class and closes it.
template <class Open>
QString ModalDialogOpenedBy(Open open) {
    // Stays empty when no modal dialog is active as the timer fires, so the caller's comparison
    // with a class name then fails.
    QString opened;
    // Queued before open() because a modal dialog blocks there in its own event loop. That loop
    // runs the timer, and closing the dialog from it lets open() return.
    QTimer::singleShot(0, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // The name comes from the dialog's meta-object, so it is the class's own name, such as
            // "Tarvovideo", and does not vary with the language of the layout.
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    open();
    return opened;
}

class DialogsOpenTest : public ::testing::TestWithParam<engine::UiLanguage> {
protected:
    // The language is set before MakeWindow runs, so the window is built in the layout under test.
    // Initialisation follows the declaration order of the members below, not the order written
    // here.
    DialogsOpenTest() : language(GetParam()), window(MakeWindow(folder.path())) {
        Bytes file = presentation::testing::FlvHeader();
        // One video tag (type 9) and one audio tag (type 8), so the file has data of both kinds
        // for the two charts.
        AppendTagData(file, 9, 0, {0x22, 0x00, 0x01, 0x02});
        AppendTagData(file, 8, 0, {0x2E, 0xFF, 0xFB});
        window->StartWith(QString::fromStdString(folder.write("two.flv", file).string()));
        window->show();
    }

    // Declared before the window and so destroyed after it: the folder, the recorder and the
    // language outlast the window that uses them.
    TempFolder folder;
    MessageRecorder messages;
    windowtest::LanguageScope language;
    std::unique_ptr<CVexlorDlg> window;
};

TEST_P(DialogsOpenTest, AnalysisButtonsOpenTheirCharts) {
    const MainControls& c = window->controls();
    EXPECT_EQ(
        ModalDialogOpenedBy([&] { QTest::mouseClick(c.videoAnalysisButton, Qt::LeftButton); }),
        QString("Tarvovideo"));
    EXPECT_EQ(
        ModalDialogOpenedBy([&] { QTest::mouseClick(c.audioAnalysisButton, Qt::LeftButton); }),
        QString("Tarvoaudio"));
}

TEST_P(DialogsOpenTest, AboutButtonAndMenuEntryOpenTheSameBox) {
    EXPECT_EQ(ModalDialogOpenedBy(
                  [&] { QTest::mouseClick(window->controls().aboutButton, Qt::LeftButton); }),
              QString("CAboutDlg"));
    EXPECT_EQ(ModalDialogOpenedBy([&] { window->aboutAction()->trigger(); }), QString("CAboutDlg"));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, DialogsOpenTest,
                         ::testing::Values(engine::UiLanguage::English,
                                           engine::UiLanguage::Chinese));

}  // namespace
