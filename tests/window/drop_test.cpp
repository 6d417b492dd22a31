// Files dropped on the window: the first one's path goes into the path box and the size labels
// go; while a capture runs the drop is refused. A drop never starts an analysis.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "test_files.h"
#include "window/models/tag_list_model.h"
#include "window/widgets/path_edit.h"
#include "window_test_support.h"

namespace {

using presentation::testing::TempFolder;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;

class DropTest : public ::testing::TestWithParam<engine::UiLanguage> {
protected:
    // Both labels are shown explicitly, so a later isHidden() can be put down to the drop.
    // isHidden() reports a label's own state, whether or not the window is on screen.
    DropTest() : language(GetParam()), window(MakeWindow(folder.path())) {
        window->controls().sizeLabel->show();
        window->controls().sizeCaption->show();
    }

    // Sends the drag and the drop of `paths` to the middle of the window; whether the window
    // took the drag.
    bool drop(const QStringList& paths) {
        // Both events keep a pointer to this object. It may live on the stack because sendEvent
        // delivers before it returns.
        QMimeData mime;
        QList<QUrl> urls;
        // A file URL encodes special characters, so the space in "/data/first one.flv" has to come
        // back decoded in the path box.
        for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
        mime.setUrls(urls);
        const QPoint middle = window->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        // A drag that was refused is followed by no drop, as on a real desktop.
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(middle), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &dropped);
        // True says that the drag was taken, not that the drop changed anything: the refusal test
        // gets true here and still expects the old path.
        return true;
    }
    QString pathText() const { return window->controls().pathEdit->text(); }

    TempFolder folder;
    MessageRecorder messages;
    windowtest::LanguageScope language;
    // Last of the members, so it is built after the folder, the recorder and the language and
    // destroyed before them.
    std::unique_ptr<CVexlorDlg> window;
};

TEST_P(DropTest, FirstOfThreeFilesGoesIntoThePathBoxAndTheSizeLabelsGo) {
    ASSERT_TRUE(drop({"/data/first one.flv", "/data/second.flv", "/data/third.txt"}));

    EXPECT_EQ(pathText(), QString("/data/first one.flv"));
    EXPECT_TRUE(window->controls().sizeLabel->isHidden());
    EXPECT_TRUE(window->controls().sizeCaption->isHidden());
    EXPECT_TRUE(messages.texts().isEmpty());
    // No rows and no recorded message: the drop filled in the path without starting an analysis.
    EXPECT_EQ(window->tagListModel()->rowCount(), 0);
}

TEST_P(DropTest, OneFileReplacesWhatThePathBoxHeld) {
    window->controls().pathEdit->setText("rtmp://127.0.0.1/live/test");
    ASSERT_TRUE(drop({"/data/clip.flv"}));
    EXPECT_EQ(pathText(), QString("/data/clip.flv"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_P(DropTest, RefusedWhileTheCaptureHoldsThePathBox) {
    window->controls().pathEdit->setText("rtmp://127.0.0.1/live/test");
    // No capture runs in this test. The disabled path box alone has to make the window refuse the
    // drop.
    window->controls().pathEdit->setEnabled(false);
    ASSERT_TRUE(drop({"/data/clip.flv"}));

    // The same text is expected in both layouts, so this message does not follow the layout's
    // language.
    EXPECT_EQ(messages.texts(), QStringList{"rtmp流正在下载!"});
    EXPECT_EQ(pathText(), QString("rtmp://127.0.0.1/live/test"));
    EXPECT_FALSE(window->controls().sizeLabel->isHidden());
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, DropTest,
                         ::testing::Values(engine::UiLanguage::English,
                                           engine::UiLanguage::Chinese));

}  // namespace
