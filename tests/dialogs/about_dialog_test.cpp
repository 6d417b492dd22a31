// The About box in both layouts: its texts, the program icon and the close button.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "dialogs/aboutdlg.h"
#include "engine/resource_strings.h"

namespace {

// Switches the UI language for one block and puts the previous one back when the block ends. The
// destructor also runs when a failed ASSERT returns from the test early, so later tests keep the
// language they expect.
class LanguageScope {
public:
    // The initializer reads the current language before the body changes it; the other way round,
    // the new language would be saved and restored.
    explicit LanguageScope(engine::UiLanguage language) : m_saved(engine::CurrentUiLanguage()) {
        engine::SetUiLanguage(language);
    }
    ~LanguageScope() { engine::SetUiLanguage(m_saved); }

private:
    engine::UiLanguage m_saved;
};

struct Expected {
    engine::UiLanguage language;
    QString caption;
    QString nameVersion;
    QString usage;
    QString close;
    QSize size;
};

// Builds the dialog afresh for each language, after the switch, and closes it with a real click at
// the end of each round.
TEST(AboutDialog, TextsOfEachLanguage) {
    QPixmap icon(32, 32);
    // One solid colour lets a single pixel prove the icon: (16, 16) is the middle of the 32x32
    // pixmap. The window icon is set before any dialog is built.
    icon.fill(Qt::blue);
    QApplication::setWindowIcon(QIcon(icon));
    const Expected cases[] = {
        {engine::UiLanguage::English,
         "About Tagora",
         "Tagora, version 1.1",
         "Method of use : \n1.Choose \"File Path\",open a FLV format file\n2.Click \"Start\" \n"
         "3.It also can split the audio and video stream in the flv file.",
         "Close",
         {373, 351}},
        {engine::UiLanguage::Chinese,
         "关于 Tagora",
         "Tagora，1.1 版",
         "使用方法：\n1.选择“文件路径”，打开一个FLV文件。\n2.单击“开始”\n3."
         "此外支持分离视频流和音频流",
         "确定",
         {369, 343}},
    };
    for (const Expected& c : cases) {
        // Puts the caption into every failure message of this round, which tells the two languages
        // apart.
        SCOPED_TRACE(c.caption.toStdString());
        LanguageScope language(c.language);
        CAboutDlg about;
        EXPECT_EQ(about.windowTitle(), c.caption);
        EXPECT_EQ(about.size(), c.size);
        EXPECT_EQ(about.nameVersionLabel()->text(), c.nameVersion);
        EXPECT_EQ(about.nameVersionLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(about.usageLabel()->text(), c.usage);
        EXPECT_FALSE(about.authorLabel()->text().isEmpty());
        EXPECT_FALSE(about.makerLabel()->text().isEmpty());
        EXPECT_TRUE(about.rightsLabel()->text().contains("2026"));
        EXPECT_EQ(about.closeButton()->text(), c.close);
        EXPECT_TRUE(about.closeButton()->isDefault());
        EXPECT_EQ(about.iconLabel()->pixmap().toImage().pixelColor(16, 16), QColor(Qt::blue));

        about.show();
        // The click below needs a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        QTest::mouseClick(about.closeButton(), Qt::LeftButton);
        EXPECT_FALSE(about.isVisible());
    }
}

// Every line of the About box's labels fits its label's width: none wraps into a line more.
TEST(AboutDialog, EveryLineFitsOnOneLineInBothLanguages) {
    for (const engine::UiLanguage language :
         {engine::UiLanguage::English, engine::UiLanguage::Chinese}) {
        LanguageScope scope(language);
        CAboutDlg about;
        // The main window's dialog font, at the About box's own size.
        EXPECT_EQ(about.font().family(), QString("Noto Sans CJK SC"));
        EXPECT_EQ(about.font().pointSize(), 9);
        for (const QLabel* label : {about.nameVersionLabel(), about.authorLabel(),
                                    about.makerLabel(), about.usageLabel(), about.rightsLabel()}) {
            // Measured with the label's own font, since a label may differ from the dialog's font.
            const QFontMetrics metrics(label->font());
            // Each line is measured by itself: the English usage text has three line breaks and so
            // gives four widths to compare.
            for (const QString& line : label->text().split('\n')) {
                EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width())
                    << line.toStdString() << " in " << metrics.horizontalAdvance(line) << " px";
            }
        }
    }
}

}  // namespace
