#include "hexview/hex_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "hex_reference.h"
#include "hex_store_fill.h"
#include "presentation/hex/hex_store.h"
#include "test_files.h"

namespace hexview {
namespace {

using presentation::HexBytes;
using presentation::HexStore;
using presentation::HexTextPos;
using presentation::testing::AppendTag;
using presentation::testing::Bytes;
using presentation::testing::CountingBytes;
using presentation::testing::FlvHeader;
using presentation::testing::ReferenceHexLines;
using presentation::testing::ReferenceTagHex;

// Stores `data` from offset 0 as the loader would, in whole blocks but the last.
void Load(HexStore& store, const Bytes& data, std::size_t upTo = SIZE_MAX) {
    presentation::testing::FillStore(store, data, 65536, upTo);
}

// The view in a window of its own, shown and focused, as the hex panel holds it. A window
// action on Ctrl+C and Ctrl+A stands for the main window's own shortcuts.
class HexViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window.resize(420, 300);
        auto* layout = new QVBoxLayout(&m_window);
        m_view = new HexView(&m_window);
        layout->addWidget(m_view);
        auto* windowCopy = new QAction(&m_window);
        windowCopy->setShortcuts({QKeySequence::Copy, QKeySequence::SelectAll});
        QObject::connect(windowCopy, &QAction::triggered, [this] { ++m_windowShortcuts; });
        m_window.addAction(windowCopy);
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        m_view->setFocus();
        QApplication::clipboard()->clear();
    }

    // Ctrl+A then Ctrl+C typed into the window, shortcuts and all.
    QString SelectAllAndCopy() {
        QTest::keyClick(m_window.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_window.windowHandle(), Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text();
    }

    QImage Shot() { return m_view->viewport()->grab().toImage(); }

    // The colour of the viewport pixel at the middle of `pos`'s character cell.
    QColor CellColour(const QImage& shot, HexTextPos pos) {
        const QPointF at = m_view->pointOf(pos);
        const qreal half = m_view->fontMetrics().horizontalAdvance(QLatin1Char('0')) / 2.0;
        return shot.pixelColor(QPointF(at.x() + half, at.y()).toPoint());
    }

    void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button,
                   Qt::KeyboardModifiers modifiers = {}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, at, m_view->viewport()->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(m_view->viewport(), &event);
    }

    QWidget m_window;
    HexView* m_view = nullptr;
    int m_windowShortcuts = 0;
};

TEST_F(HexViewTest, SelectAllAndCopyGiveTheTagText) {
    Bytes file = FlvHeader();
    AppendTag(file, 18, 300, 0, 0x02);  // segment 13 to 327
    AppendTag(file, 9, 17, 40, 0x17);   // segment 328 to 359: 32 bytes
    HexStore store;
    Load(store, file);

    m_view->showSegment(store.snapshot(), 13, 327);
    const QString script = SelectAllAndCopy();
    EXPECT_EQ(script.toStdString(), ReferenceTagHex(file, 13, 327));
    EXPECT_EQ(script.count(QLatin1Char('\n')), 19);
    EXPECT_TRUE(script.startsWith(QStringLiteral("12 00 01 2C")));
    EXPECT_TRUE(script.endsWith(QStringLiteral("00 00 01 37")));
    EXPECT_EQ(script.section(QLatin1Char('\n'), 19).size(), 11 * 3 - 1);
    EXPECT_EQ(m_windowShortcuts, 0);  // the view took both keys

    m_view->showSegment(store.snapshot(), 328, 359);
    EXPECT_FALSE(m_view->hasSelection());  // a new text starts unselected
    const QString thirtyTwo = SelectAllAndCopy();
    EXPECT_EQ(thirtyTwo.toStdString(), ReferenceTagHex(file, 328, 359));
    EXPECT_EQ(thirtyTwo.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(thirtyTwo.endsWith(QStringLiteral("00 00 00 1C")));
}

TEST_F(HexViewTest, TagHasItsBackgroundBehindEveryCharacterAndShowAllNone) {
    Bytes file = FlvHeader();
    AppendTag(file, 18, 300, 0, 0x02);
    HexStore store;
    Load(store, file);
    m_view->showSegment(store.snapshot(), 13, 327);
    QImage shot = Shot();
    const QColor tag = QColor(HexView::kTagBackground);
    EXPECT_EQ(tag, QColor(19, 236, 236));
    // The blanks between groups show the background alone, on full and short lines.
    for (const HexTextPos pos : {HexTextPos{0, 2}, HexTextPos{0, 44}, HexTextPos{3, 23}}) {
        EXPECT_EQ(CellColour(shot, pos), tag) << pos.line << ":" << pos.column;
    }
    // Text is black on it: a digit's cell holds dark pixels. Antialiased glyphs of a thin font
    // may have no pixel of pure black, so the darkest one is compared with a threshold.
    const QPointF digit = m_view->pointOf({0, 0});
    const int advance = m_view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int halfLine = m_view->fontMetrics().height() / 2;
    int darkest = 255;
    for (int dx = 0; dx < advance; ++dx) {
        for (int dy = -halfLine; dy <= halfLine; ++dy) {
            darkest =
                std::min(darkest, shot.pixelColor(digit.toPoint() + QPoint(dx, dy)).lightness());
        }
    }
    EXPECT_LT(darkest, 100);
    // Nothing beyond the last character of a line.
    EXPECT_NE(CellColour(shot, {0, 48}), tag);

    m_view->scrollToLine(19);
    shot = Shot();
    EXPECT_EQ(CellColour(shot, {19, 29}), tag);  // the blank before "37"
    EXPECT_NE(CellColour(shot, {19, 33}), tag);  // past the line's 32 characters

    m_view->showAllLines(store.snapshot());
    shot = Shot();
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) colours.insert(shot.pixel(x, y) & 0xFFFFFF);
    }
    EXPECT_EQ(colours.count(HexView::kTagBackground & 0xFFFFFF), 0u);
}

TEST_F(HexViewTest, ShowAllOfAPartialThenAFullLoad) {
    const Bytes file = CountingBytes(1000);
    HexStore store;
    const std::uint64_t ticket = presentation::testing::BeginLoadOf(store, file);
    presentation::testing::AdvanceTo(store, ticket, 320);
    m_view->showAllLines(store.snapshot());
    EXPECT_EQ(SelectAllAndCopy().toStdString(), ReferenceHexLines(file, 320));

    presentation::testing::AdvanceTo(store, ticket, file.size());
    // The view still shows what it was given until Show all is asked again.
    EXPECT_EQ(SelectAllAndCopy().toStdString(), ReferenceHexLines(file, 320));
    m_view->showAllLines(store.snapshot());
    const QString all = SelectAllAndCopy();
    EXPECT_EQ(all.toStdString(), ReferenceHexLines(file, 1000));
    EXPECT_TRUE(all.endsWith(QStringLiteral("\n")));
    EXPECT_EQ(m_view->layout().lineCount(), 64u);  // 63 lines and the empty one after them
}

TEST_F(HexViewTest, KeepsItsTextWhenTheStoreIsRefilled) {
    const Bytes first = CountingBytes(3 << 20);
    HexStore store;
    Load(store, first);
    m_view->showSegment(store.snapshot(), 100, 4000);
    Load(store, Bytes(5000, 0xEE));
    EXPECT_EQ(SelectAllAndCopy().toStdString(), ReferenceTagHex(first, 100, 4000));
    EXPECT_EQ(m_view->layout().lineText(0).substr(0, 2), ReferenceTagHex(first, 100, 100));

    Load(store, first);
    m_view->showAllLines(store.snapshot());
    store.beginLoad();  // the next Start empties the store
    m_view->scrollToLine(UINT64_MAX);
    Shot();  // paints from the old bytes
    m_view->selectAll();
    EXPECT_EQ(m_view->selectedLength(), first.size() * 3);
    EXPECT_EQ(m_view->layout().lineText(m_view->layout().lineCount() - 2),
              ReferenceHexLines(first, first.size(), first.size() - 16).substr(0, 47));
}

TEST_F(HexViewTest, PagingReachesTheLastLineAndHomeTheFirst) {
    const Bytes file = CountingBytes(16 * 500 + 7);
    HexStore store;
    Load(store, file);
    m_view->showSegment(store.snapshot(), 0, file.size() - 1);
    const std::uint64_t lines = m_view->layout().lineCount();
    ASSERT_EQ(lines, 501u);
    const int page = m_view->visibleLines();
    ASSERT_GT(page, 3);

    QTest::keyClick(m_view, Qt::Key_PageDown);
    EXPECT_EQ(m_view->topLine(), static_cast<std::uint64_t>(page));
    for (int i = 0; i < 1000 && m_view->topLine() + page < lines; ++i) {
        QTest::keyClick(m_view, Qt::Key_PageDown);
    }
    EXPECT_EQ(m_view->topLine() + page, lines);
    EXPECT_EQ(m_view->verticalScrollBar()->value(), m_view->verticalScrollBar()->maximum());
    // The last line, with its 7 bytes, is drawn in the viewport.
    const QPointF last = m_view->pointOf({lines - 1, 0});
    EXPECT_LT(last.y(), m_view->viewport()->height());
    EXPECT_EQ(CellColour(Shot(), {lines - 1, 2}), QColor(HexView::kTagBackground));

    QTest::keyClick(m_view, Qt::Key_PageUp);
    EXPECT_EQ(m_view->topLine() + page + page, lines);
    QTest::keyClick(m_view, Qt::Key_Home);
    EXPECT_EQ(m_view->topLine(), 0u);
    QTest::keyClick(m_view, Qt::Key_End);
    EXPECT_EQ(m_view->topLine() + page, lines);
}

TEST_F(HexViewTest, MouseSelectsAsInATextBox) {
    const Bytes file = CountingBytes(16 * 200);
    HexStore store;
    Load(store, file);
    m_view->showSegment(store.snapshot(), 0, file.size() - 1);
    const std::string text = ReferenceTagHex(file, 0, file.size() - 1);
    auto at = [this](HexTextPos pos) { return m_view->pointOf(pos).toPoint() + QPoint(1, 0); };

    SendMouse(QEvent::MouseButtonPress, at({0, 3}), Qt::LeftButton);
    SendMouse(QEvent::MouseMove, at({1, 5}), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, at({1, 5}), Qt::LeftButton);
    EXPECT_EQ(m_view->selectedText().toStdString(), text.substr(3, 48 + 5 - 3));

    // Shift+click moves the selection's end, the anchor stays.
    SendMouse(QEvent::MouseButtonPress, at({2, 8}), Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(QEvent::MouseButtonRelease, at({2, 8}), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(m_view->selectedText().toStdString(), text.substr(3, 96 + 8 - 3));
    QTest::keyClick(m_window.windowHandle(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text.substr(3, 96 + 8 - 3));

    // A double click takes the group under the pointer.
    SendMouse(QEvent::MouseButtonDblClick, at({1, 7}), Qt::LeftButton);
    EXPECT_EQ(m_view->selectedText().toStdString(), text.substr(48 + 6, 2));

    // Held below the text, a drag scrolls and selects on.
    SendMouse(QEvent::MouseButtonPress, at({0, 0}), Qt::LeftButton);
    const QPoint below(10, m_view->viewport()->height() + 20);
    SendMouse(QEvent::MouseMove, below, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_view->topLine() > 5, 5000);
    SendMouse(QEvent::MouseButtonRelease, below, Qt::LeftButton);
    const std::uint64_t top = m_view->topLine();
    EXPECT_GT(m_view->selectedLength(), (top + m_view->visibleLines()) * 48 - 48);
    QTest::qWait(150);
    EXPECT_EQ(m_view->topLine(), top);  // released: no more scrolling
}

// 64 MB, as Show all of a large file: four million lines, scrolled to the end by the bar and
// by the keys, and a selection too large to copy.
TEST_F(HexViewTest, HugeContentScrollsToTheEnd) {
    constexpr std::size_t kSize = std::size_t{64} << 20;
    Bytes file(kSize, 0);
    for (std::size_t at = 0; at < kSize; at += 4093) file[at] = static_cast<std::uint8_t>(at >> 12);
    file[kSize - 1] = 0x5A;
    HexStore store;
    Load(store, file);
    m_view->showAllLines(store.snapshot());
    const std::uint64_t lines = m_view->layout().lineCount();
    ASSERT_EQ(lines, kSize / 16 + 1);

    QScrollBar* bar = m_view->verticalScrollBar();
    bar->setValue(bar->maximum());
    const std::uint64_t top = m_view->topLine();
    EXPECT_EQ(top + m_view->visibleLines(), lines);
    EXPECT_TRUE(m_view->layout().lineText(lines - 2).ends_with("00 5A"));
    Shot();
    bar->setValue(bar->maximum() / 2);
    EXPECT_EQ(m_view->topLine(), static_cast<std::uint64_t>(bar->maximum() / 2));
    QTest::keyClick(m_view, Qt::Key_End);
    EXPECT_EQ(m_view->topLine(), top);

    QSignalSpy refused(m_view, &HexView::copyRefused);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_EQ(SelectAllAndCopy(), QStringLiteral("before"));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toULongLong(), kSize * 3);
    EXPECT_TRUE(m_view->selectedText().isEmpty());

    // A selection at the end copies: a click, then a shift+click after the last line feed.
    const QPoint from = m_view->pointOf({lines - 2, 45}).toPoint() + QPoint(1, 0);
    const QPoint to = m_view->pointOf({lines - 1, 0}).toPoint();
    SendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, from, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonPress, to, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(m_view->selectedText(), QStringLiteral("5A\n"));
}

}  // namespace
}  // namespace hexview
