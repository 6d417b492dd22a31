#include "hexview/hex_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace hexview {
namespace {

using presentation::HexLayout;
using presentation::HexTextPos;

// While a drag is held above or below the text, the view scrolls this often.
constexpr int kDragScrollMs = 50;

}  // namespace

HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    // Scroll bars, hit tests and painting are all computed from the character width and line
    // height, so these are measured before any layout arrives.
    updateMetrics();
}

void HexView::showSegment(const presentation::HexBytes& bytes, std::uint64_t begin,
                          std::uint64_t end) {
    setLayout(HexLayout::Tag(bytes, begin, end));
}

void HexView::showAllLines(const presentation::HexBytes& bytes) {
    setLayout(HexLayout::AllLines(bytes));
}

void HexView::clear() {
    setLayout(HexLayout());
}

void HexView::setMark(std::uint64_t begin, std::uint64_t count) {
    m_markBegin = begin;
    m_markCount = count;
    if (count > 0) {
        const std::uint64_t first = m_layout.posOfByte(begin).line;
        const std::uint64_t last = m_layout.posOfByte(begin + count - 1).line;
        const auto shown = static_cast<std::uint64_t>(std::max(1, visibleLines()));
        if (first < m_topLine || last >= m_topLine + shown) scrollToLine(first);
    }
    viewport()->update();
}

void HexView::setLayout(presentation::HexLayout layout) {
    // As a text box given a new text: caret and view back at the start, nothing selected.
    m_layout = std::move(layout);
    m_anchor = m_cursor = {};
    m_markBegin = m_markCount = 0;
    m_selecting = false;
    m_changeReported = false;
    m_dragScroll.stop();
    m_topLine = 0;
    updateScrollBars();
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

QString HexView::selectedText() const {
    if (selectedLength() > kMaxCopyCharacters) return {};
    // The anchor comes after the cursor when the user dragged backwards. `from` and `to` refer to
    // the two members themselves, so neither may change until the text is built.
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    return QString::fromStdString(m_layout.text(from, to));
}

// Subtracts two text offsets without building the text, so the copy limit can be tested before a
// huge string is allocated.
std::uint64_t HexView::selectedLength() const {
    return m_layout.offsetOf(std::max(m_anchor, m_cursor)) -
           m_layout.offsetOf(std::min(m_anchor, m_cursor));
}

void HexView::selectAll() {
    m_anchor = {};
    m_cursor = m_layout.endPos();
    viewport()->update();
}

bool HexView::copy() {
    const std::uint64_t length = selectedLength();
    if (length == 0) return false;
    // The limit is 64 << 20, or 67,108,864 characters; a selection of exactly that length is still
    // copied.
    if (length > kMaxCopyCharacters) {
        emit copyRefused(length);
        return false;
    }
    const QString text = selectedText();
    // A text shorter than the layout promised means bytes are missing. What could be read is
    // copied all the same.
    if (static_cast<std::uint64_t>(text.size()) < length) reportFileChanged();
    QApplication::clipboard()->setText(text);
    return true;
}

// The flag is set before the signal is queued, so several short lines met in one paint lead to one
// signal. Only setLayout clears it.
void HexView::reportFileChanged() {
    if (m_changeReported) return;
    m_changeReported = true;
    // Not from inside a paint: whoever shows a message box does so once the paint is over.
    QMetaObject::invokeMethod(this, &HexView::fileChanged, Qt::QueuedConnection);
}

int HexView::visibleLines() const {
    // A partly visible last line does not count: a height of 100 with lines of 16 gives 6. The
    // minimum of 1 keeps paging moving in a viewport lower than one line.
    return std::max(1, viewport()->height() / m_lineHeight);
}

std::uint64_t HexView::maxTopLine() const {
    const std::uint64_t lines = m_layout.lineCount();
    const auto visible = static_cast<std::uint64_t>(visibleLines());
    // The values are unsigned, so a short text must not reach the subtraction: 100 lines with 30
    // visible give 70, 10 lines give 0.
    return lines > visible ? lines - visible : 0;
}

void HexView::scrollToLine(std::uint64_t line) {
    // Callers may pass a line beyond the end; it is limited here.
    line = std::min(line, maxTopLine());
    if (line == m_topLine) return;
    m_topLine = line;
    // setValue calls scrollContentsBy at once. Without the flag that would set m_topLine back from
    // the bar, which can stand for several lines per step and so lose the exact line.
    m_movingBar = true;
    verticalScrollBar()->setValue(m_scale.valueOf(line));
    m_movingBar = false;
    // Asked for explicitly, because two lines within the same bar step leave the bar's value
    // unchanged and then no scrolling event comes.
    viewport()->update();
}

QPointF HexView::pointOf(presentation::HexTextPos pos) const {
    const qreal row = static_cast<qreal>(static_cast<std::int64_t>(pos.line - m_topLine));
    return {m_margin - horizontalScrollBar()->value() + m_charWidth * pos.column,
            (row + 0.5) * m_lineHeight};
}

QSize HexView::sizeHint() const {
    // One column more than a full line, as room for the mark of a selected line feed.
    const int width = static_cast<int>(std::ceil(m_charWidth * (HexLayout::kFullLineLength + 1))) +
                      2 * m_margin + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    return {width, 20 * m_lineHeight + 2 * frameWidth()};
}

bool HexView::event(QEvent* event) {
    // Copy and select-all are the view's own while it has the focus, ahead of any shortcut of
    // the window with the same keys.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            // Accepting the override makes Qt deliver the keys as an ordinary key press, which
            // keyPressEvent then handles.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void HexView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The metrics come first, since the bar ranges are computed from them.
        updateMetrics();
        updateScrollBars();
    }
    QAbstractScrollArea::changeEvent(event);
}

void HexView::updateMetrics() {
    const QFontMetricsF metrics(font());
    m_charWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    // Rounded up to whole pixels so that rows start at integer positions, and never 0, because row
    // numbers are found by dividing by it.
    m_lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    m_ascent = static_cast<int>(std::ceil(metrics.ascent()));
    m_margin = std::max(2, static_cast<int>(m_charWidth / 2));

    m_rawFont = QRawFont::fromFont(font());
    // The order of this string is the order of m_digitGlyphs, on which the index computed in
    // drawLine relies.
    const QList<quint32> glyphs =
        m_rawFont.isValid() ? m_rawFont.glyphIndexesForString(QStringLiteral("0123456789ABCDEF"))
                            : QList<quint32>();
    // Glyph index 0 stands for a missing glyph, so one absent digit is enough to give up the fast
    // path.
    const bool complete =
        glyphs.size() == 16 && std::find(glyphs.begin(), glyphs.end(), 0u) == glyphs.end();
    // An invalid raw font is the sign by which drawLine falls back to drawing text.
    if (!complete) m_rawFont = QRawFont();
    for (std::size_t i = 0; complete && i < m_digitGlyphs.size(); ++i) m_digitGlyphs[i] = glyphs[i];
}

void HexView::updateScrollBars() {
    m_scale = presentation::HexScrollScale::ForLines(maxTopLine());
    // When the viewport grows, the last allowed top line moves up and the view must follow.
    m_topLine = std::min(m_topLine, m_scale.maxTopLine);
    // The page step counts in bar steps, not lines: 30 visible lines at 4 lines per step give 7.
    // More lines per step than are visible give 0, which is raised to 1 below.
    const auto perStep = static_cast<std::uint64_t>(visibleLines()) / m_scale.linesPerStep;
    // Covers setRange as well as setValue, since narrowing the range can also move the bar.
    m_movingBar = true;
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, m_scale.maximum);
    bar->setPageStep(static_cast<int>(std::max<std::uint64_t>(perStep, 1)));
    bar->setSingleStep(1);
    bar->setValue(m_scale.valueOf(m_topLine));
    m_movingBar = false;

    const int textWidth =
        static_cast<int>(std::ceil(m_charWidth * (HexLayout::kFullLineLength + 1))) + 2 * m_margin;
    QScrollBar* across = horizontalScrollBar();
    across->setRange(0, std::max(0, textWidth - viewport()->width()));
    across->setPageStep(viewport()->width());
    across->setSingleStep(static_cast<int>(std::ceil(m_charWidth)));
}

void HexView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void HexView::scrollContentsBy(int, int dy) {
    // Only a vertical move made through the bar itself sets the top line. The horizontal offset is
    // not stored; it is read from its bar wherever it is needed.
    if (dy != 0 && !m_movingBar) m_topLine = m_scale.topLineOf(verticalScrollBar()->value());
    viewport()->update();
}

void HexView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // The viewport has filled the dirty rectangle with the base colour already.
    const QRect dirty = event->rect();

    const qreal left = m_margin - horizontalScrollBar()->value();
    const int firstRow = std::max(0, dirty.top() / m_lineHeight);
    const int lastRow = dirty.bottom() / m_lineHeight;
    const auto [selFrom, selTo] = std::minmax(m_anchor, m_cursor);
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QColor highlight = palette().color(group, QPalette::Highlight);
    const QColor highlightText = palette().color(group, QPalette::HighlightedText);
    painter.setFont(font());

    for (int row = firstRow; row <= lastRow; ++row) {
        const std::uint64_t line = m_topLine + static_cast<std::uint64_t>(row);
        if (line >= m_layout.lineCount()) break;
        const std::string line8 = m_layout.lineText(line);
        if (line8.size() < m_layout.lineLength(line)) reportFileChanged();
        const QString text = QString::fromLatin1(line8);
        const int top = row * m_lineHeight;
        const qreal width = m_charWidth * text.size();
        if (m_layout.isTag() && !text.isEmpty()) {
            painter.fillRect(QRectF(left, top, width, m_lineHeight), QColor(kTagBackground));
        }
        if (m_markCount > 0) {
            // The marked bytes of this line, digits and the blanks between them.
            const std::uint64_t lineFirst = m_layout.firstByte() + line * HexLayout::kBytesPerLine;
            const std::uint64_t from = std::max(lineFirst, m_markBegin);
            const std::uint64_t to =
                std::min(lineFirst + HexLayout::kBytesPerLine, m_markBegin + m_markCount);
            if (from < to) {
                const qreal x = left + m_charWidth * static_cast<qreal>(3 * (from - lineFirst));
                const qreal w = m_charWidth * static_cast<qreal>(3 * (to - from) - 1);
                painter.fillRect(QRectF(x, top, w, m_lineHeight), QColor(kMarkBackground));
            }
        }
        painter.setPen(Qt::black);
        drawLine(painter, QPointF(left, top + m_ascent), line8);

        if (line < selFrom.line || line > selTo.line || selFrom == selTo) continue;
        const std::uint32_t from = line == selFrom.line ? selFrom.column : 0;
        // A selection that goes on past the line takes its line feed, one character wide.
        const std::uint32_t to = line == selTo.line ? selTo.column : text.size() + 1;
        if (to <= from) continue;
        const QRectF marked(left + m_charWidth * from, top, m_charWidth * (to - from),
                            m_lineHeight);
        painter.fillRect(marked, highlight);
        painter.save();
        painter.setClipRect(marked);
        painter.setPen(highlightText);
        drawLine(painter, QPointF(left, top + m_ascent), line8);
        painter.restore();
    }
}

void HexView::drawLine(QPainter& painter, QPointF baseline, const std::string& text) const {
    if (!m_rawFont.isValid()) {
        painter.drawText(baseline, QString::fromLatin1(text));
        return;
    }
    // Digits at their columns; the blanks are only room.
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(static_cast<qsizetype>(text.size()));
    positions.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t column = 0; column < text.size(); ++column) {
        const char c = text[column];
        if (c == ' ') continue;
        // Any character but a blank must be 0 to 9 or an upper-case A to F, as it becomes an index
        // into sixteen glyphs: 'C' gives 12.
        glyphs.push_back(
            m_digitGlyphs[static_cast<std::size_t>(c <= '9' ? c - '0' : c - 'A' + 10)]);
        positions.push_back(QPointF(m_charWidth * static_cast<qreal>(column), 0));
    }
    QGlyphRun run;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(baseline, run);
}

HexTextPos HexView::posAt(QPoint point) const {
    // Plain division would round -1 up to row 0. With lines of 16, y from -1 to -16 is row -1 and
    // y -17 is row -2.
    const int row =
        point.y() >= 0 ? point.y() / m_lineHeight : -1 - (-point.y() - 1) / m_lineHeight;
    HexTextPos pos;
    if (row < 0) {
        const auto above = static_cast<std::uint64_t>(-static_cast<std::int64_t>(row));
        // Above the first line of the text, the position is its very start.
        if (above > m_topLine) return {};
        pos.line = m_topLine - above;
    } else {
        pos.line = m_topLine + static_cast<std::uint64_t>(row);
        if (pos.line >= m_layout.lineCount()) return m_layout.endPos();
    }
    const qreal x = point.x() + horizontalScrollBar()->value() - m_margin;
    // Rounds to the nearest gap between characters, as a caret does: with a width of 8, x 26 gives
    // column 3 and x 29 gives column 4.
    const qreal column = std::round(std::max<qreal>(0, x) / m_charWidth);
    // Limited while still floating point, so the cast cannot overflow; clamp then fits the column
    // to a line that may be shorter.
    pos.column = static_cast<std::uint32_t>(std::min<qreal>(column, HexLayout::kFullLineLength));
    return m_layout.clamp(pos);
}

void HexView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else {
        // The keys below move the view only; caret and selection stay where they are.
        const auto page = static_cast<std::uint64_t>(visibleLines());
        switch (event->key()) {
            case Qt::Key_PageDown:
                scrollToLine(m_topLine + page);
                break;
            case Qt::Key_PageUp:
                // Tested first because the line is unsigned and would wrap below 0.
                scrollToLine(m_topLine > page ? m_topLine - page : 0);
                break;
            case Qt::Key_Down:
                scrollToLine(m_topLine + 1);
                break;
            case Qt::Key_Up:
                scrollToLine(m_topLine > 0 ? m_topLine - 1 : 0);
                break;
            case Qt::Key_Home:
                scrollToLine(0);
                horizontalScrollBar()->setValue(0);
                break;
            case Qt::Key_End:
                scrollToLine(maxTopLine());
                break;
            case Qt::Key_Left:
                horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
                break;
            case Qt::Key_Right:
                horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                break;
            default:
                QAbstractScrollArea::keyPressEvent(event);
                // Returns before the accept below, leaving it to the base class whether the key
                // was used.
                return;
        }
    }
    event->accept();
}

void HexView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const HexTextPos pos = posAt(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier)) m_anchor = pos;
    m_cursor = pos;
    m_selecting = true;
    m_dragPoint = event->position().toPoint();
    viewport()->update();
    if (const std::optional<std::uint64_t> byte = m_layout.byteAt(pos)) emit byteClicked(*byte);
}

void HexView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_selecting || !(event->buttons() & Qt::LeftButton)) return;
    dragTo(event->position().toPoint());
    const bool outside = m_dragPoint.y() < 0 || m_dragPoint.y() >= viewport()->height();
    // A held but unmoved mouse sends no move events, so the timer does the scrolling. It is not
    // restarted while active, as each move would then put off its next tick.
    if (outside && !m_dragScroll.isActive()) m_dragScroll.start(kDragScrollMs, this);
    if (!outside) m_dragScroll.stop();
}

void HexView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    m_selecting = false;
    m_dragScroll.stop();
}

void HexView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    // The group of two digits under the pointer, as a text box selects a word.
    const HexTextPos pos = posAt(event->position().toPoint());
    // A group takes three columns, two digits and a blank: column 7 gives start 6, and columns 6
    // to 8 are selected.
    const std::uint32_t start = pos.column / 3 * 3;
    m_anchor = m_layout.clamp({pos.line, start});
    m_cursor = m_layout.clamp({pos.line, start + 2});
    // Moving the mouse with the button still down must not change the chosen group.
    m_selecting = false;
    viewport()->update();
}

void HexView::dragTo(QPoint point) {
    m_dragPoint = point;
    m_cursor = posAt(point);
    viewport()->update();
}

void HexView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_dragScroll.timerId()) return QAbstractScrollArea::timerEvent(event);
    // Further from the text, faster: one line per line height beyond the edge.
    const int beyond =
        m_dragPoint.y() < 0 ? m_dragPoint.y() : m_dragPoint.y() - viewport()->height();
    // With lines of 16, a pointer 40 pixels above the edge gives 1 + 40 / 16 = 3 lines per tick.
    const auto lines = static_cast<std::uint64_t>(1 + std::abs(beyond) / m_lineHeight);
    if (beyond < 0) {
        scrollToLine(m_topLine > lines ? m_topLine - lines : 0);
    } else {
        scrollToLine(m_topLine + lines);
    }
    // The pointer has not moved but other lines now lie under it, so the cursor is worked out
    // again.
    dragTo(m_dragPoint);
}

}  // namespace hexview
