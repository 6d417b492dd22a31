#pragma once
// The hex view: a read-only multi-line text box with a vertical scroll bar, showing either one
// tag's bytes on a coloured background or Show all's lines of the whole file. It holds a
// snapshot of the store, never a copy of the file, and lays out only the lines it paints, so
// the largest file shows at once. It keeps what it was given until it is given something else,
// whatever the store does meanwhile.
//
// User-interface thread only; the snapshot it is given may come from any thread.

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QRawFont>
#include <QString>
#include <array>
#include <cstdint>

#include "presentation/hex/hex_bytes.h"
#include "presentation/hex/hex_layout.h"
#include "presentation/hex/hex_scroll_scale.h"

namespace hexview {

class HexView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Behind every character of a tag: red 19, green 236, blue 236.
    static constexpr QRgb kTagBackground = qRgb(19, 236, 236);
    // Behind the bytes of a marked field (a dissection's selected field).
    static constexpr QRgb kMarkBackground = qRgb(255, 214, 102);
    // The most characters a copy puts on the clipboard (a 16 MB tag is 48 M); a larger
    // selection is not copied.
    static constexpr std::uint64_t kMaxCopyCharacters = std::uint64_t{64} << 20;

    explicit HexView(QWidget* parent = nullptr);

    // The segment [begin, end] (end included) of `bytes`, as an inspection shows it.
    void showSegment(const presentation::HexBytes& bytes, std::uint64_t begin, std::uint64_t end);
    // Show all: the lines of every byte `bytes` holds.
    void showAllLines(const presentation::HexBytes& bytes);
    void clear();

    const presentation::HexLayout& layout() const { return m_layout; }

    // Marks the `count` bytes from file offset `begin` with kMarkBackground and scrolls them
    // into view; a count of 0 marks nothing. Showing something else ends the mark.
    void setMark(std::uint64_t begin, std::uint64_t count);
    std::uint64_t markBegin() const { return m_markBegin; }
    std::uint64_t markCount() const { return m_markCount; }

    bool hasSelection() const { return m_anchor != m_cursor; }
    // The selected text; empty when it is longer than kMaxCopyCharacters.
    QString selectedText() const;
    std::uint64_t selectedLength() const;
    void selectAll();
    // Puts the selection on the clipboard; false (and nothing copied) when it is empty or longer
    // than kMaxCopyCharacters.
    bool copy();

    // The first line shown, and how many whole lines the viewport holds.
    std::uint64_t topLine() const { return m_topLine; }
    int visibleLines() const;
    void scrollToLine(std::uint64_t line);
    // Where `pos` is drawn in the viewport: the left edge of its character, halfway down its
    // line (outside the viewport for a line that is not shown).
    QPointF pointOf(presentation::HexTextPos pos) const;

    QSize sizeHint() const override;

signals:
    // A press of the left button on the digits of the byte at file offset `offset`.
    void byteClicked(quint64 offset);
    // A copy was asked for a selection of `characters`, more than kMaxCopyCharacters; the
    // window tells the user why nothing was copied.
    void copyRefused(quint64 characters);
    // A line to paint or a copy found fewer bytes than the layout holds: the file no longer
    // has them (cut after the analysis). Signalled once for what the view was given.
    void fileChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setLayout(presentation::HexLayout layout);
    void updateMetrics();
    void updateScrollBars();
    presentation::HexTextPos posAt(QPoint point) const;
    void dragTo(QPoint point);
    void drawLine(QPainter& painter, QPointF baseline, const std::string& text) const;
    std::uint64_t maxTopLine() const;
    void reportFileChanged();

    presentation::HexLayout m_layout;
    presentation::HexScrollScale m_scale;
    std::uint64_t m_topLine = 0;
    bool m_movingBar = false;  // the bar follows m_topLine, not the other way round
    presentation::HexTextPos m_anchor;
    presentation::HexTextPos m_cursor;
    bool m_selecting = false;
    bool m_changeReported = false;
    std::uint64_t m_markBegin = 0;
    std::uint64_t m_markCount = 0;
    QPoint m_dragPoint;
    QBasicTimer m_dragScroll;
    // The sixteen digits' glyphs, so that painting skips text shaping; empty when the font
    // lacks one of them and lines are drawn as text.
    QRawFont m_rawFont;
    std::array<quint32, 16> m_digitGlyphs{};
    qreal m_charWidth = 1;
    int m_lineHeight = 1;
    int m_ascent = 0;
    int m_margin = 2;
};

}  // namespace hexview
