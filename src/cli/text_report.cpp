#include "cli/text_report.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cli/utf8_text.h"
#include "engine/code_tables.h"

namespace cli {
namespace {

using presentation::kColumnCount;

constexpr std::string_view kColumnGap = "  ";
constexpr std::string_view kItemIndent = "  ";

// Pipes and files get their rows in batches this far apart at most, so that rows reach a
// reader while a slow input still delivers, at the cost of a few writes a second.
constexpr std::chrono::milliseconds kFlushInterval{100};

// The widest numbers a column can hold: row numbers (signed 32-bit, or up to 5000 with the
// limit), DataSize and StreamID (24 bits) and timestamps (shown as signed 32-bit).
constexpr std::string_view kWidestRow = "2147483647";
constexpr std::string_view kWidestLimitedRow = "5000";
constexpr std::string_view kWidestDataSize = "16777215";
constexpr std::string_view kWidestTimestamp = "-2147483648";
constexpr std::string_view kWidestStreamId = "16777215";

class Output {
public:
    explicit Output(std::FILE* out) : m_out(out) {}
    void text(std::string_view text) { std::fwrite(text.data(), 1, text.size(), m_out); }
    void blanks(std::size_t count) {
        for (; count > 0; --count) std::fputc(' ', m_out);
    }
    void lineEnd() { std::fputc('\n', m_out); }
    // `text` followed by blanks up to `width` columns.
    void padded(std::string_view text, std::size_t width) {
        this->text(text);
        blanks(width - std::min(width, DisplayWidth(text)));
    }

private:
    std::FILE* m_out;
};

void Line(Output& out, const std::array<std::string_view, kColumnCount>& cells,
          const std::size_t (&widths)[kColumnCount]) {
    // The last column is not padded, so no line ends in blanks; empty cells at the end of a
    // line are dropped with their gap.
    int last = kColumnCount - 1;
    while (last > 0 && cells[last].empty()) --last;
    for (int column = 0; column <= last; ++column) {
        if (column > 0) out.text(kColumnGap);
        if (column == last) {
            out.text(cells[column]);
        } else {
            out.padded(cells[column], widths[column]);
        }
    }
    out.lineEnd();
}

void Group(Output& out, std::string_view caption,
           const std::vector<presentation::GridItem>& items) {
    out.text(caption);
    out.lineEnd();
    std::size_t nameWidth = 0;
    for (const presentation::GridItem& item : items) {
        nameWidth = std::max(nameWidth, DisplayWidth(item.name));
    }
    for (const presentation::GridItem& item : items) {
        out.text(kItemIndent);
        if (item.value.empty()) {
            out.text(item.name);
        } else {
            out.padded(item.name, nameWidth);
            out.text(kColumnGap);
            out.text(item.value);
        }
        out.lineEnd();
    }
}

}  // namespace

TextReport::TextReport(std::FILE* out, const presentation::TagRows& rows, bool limitRows)
    : m_out(out), m_rows(rows), m_texts(rows) {
    std::size_t typeWidth = 0;
    // Audio, video, script data, and the name of every other type.
    for (const int tagType : {8, 9, 18, 0}) {
        typeWidth = std::max(typeWidth, DisplayWidth(engine::TagTypeName(tagType)));
    }
    const std::size_t widest[kColumnCount] = {
        (limitRows ? kWidestLimitedRow : kWidestRow).size(),
        typeWidth,
        kWidestDataSize.size(),
        kWidestTimestamp.size(),
        kWidestStreamId.size(),
        0,  // the last column is never padded
    };
    for (int column = 0; column < kColumnCount; ++column) {
        m_widths[column] =
            std::max(widest[column], DisplayWidth(presentation::ColumnHeader(column)));
    }
}

void TextReport::Headers() {
    std::array<std::string_view, kColumnCount> cells;
    for (int column = 0; column < kColumnCount; ++column) {
        cells[column] = presentation::ColumnHeader(column);
    }
    Output out(m_out);
    Line(out, cells, m_widths);
    m_headersWritten = true;
}

void TextReport::Row(std::int32_t row) {
    const bool first = !m_headersWritten;
    if (first) Headers();
    std::array<std::string, kColumnCount> numbers;
    std::array<std::string_view, kColumnCount> cells;
    for (int column = 0; column < kColumnCount; ++column) {
        switch (column) {
            case presentation::kColumnType:
                cells[column] = m_texts.type(row);
                break;
            case presentation::kColumnFirstByte:
                cells[column] = m_texts.firstByte(row);
                break;
            default:
                numbers[column] = m_rows.text(row, column);
                cells[column] = numbers[column];
                break;
        }
    }
    Output out(m_out);
    Line(out, cells, m_widths);

    // A terminal gets every line at once anyway (stdio buffers its lines).
    const auto now = std::chrono::steady_clock::now();
    if (first || now - m_lastFlush >= kFlushInterval) {
        std::fflush(m_out);
        m_lastFlush = now;
    }
}

bool TextReport::Finish(const presentation::AnalysisSession& session) {
    if (!m_headersWritten) Headers();
    Output out(m_out);
    out.lineEnd();
    Group(out, presentation::kMetaDataGroup, session.metaDataItems());
    out.lineEnd();
    Group(out, presentation::kStatisticsGroup, session.statisticsItems());
    return std::fflush(m_out) == 0 && !std::ferror(m_out);
}

}  // namespace cli
