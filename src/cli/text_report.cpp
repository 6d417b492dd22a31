#include "cli/text_report.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cli/row_texts.h"
#include "cli/utf8_text.h"

namespace cli {
namespace {

using presentation::kColumnCount;

constexpr std::string_view kColumnGap = "  ";
constexpr std::string_view kItemIndent = "  ";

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

// The cell as the list shows it; the numbers are made here, the two texts come from the cache.
std::string_view Cell(const presentation::TagRows& rows, RowTexts& texts, std::int32_t row,
                      int column, std::string& number) {
    switch (column) {
        case presentation::kColumnType:
            return texts.type(row);
        case presentation::kColumnFirstByte:
            return texts.firstByte(row);
        default:
            number = rows.text(row, column);
            return number;
    }
}

void Line(Output& out, const std::array<std::string_view, kColumnCount>& cells,
          const std::array<std::size_t, kColumnCount>& widths) {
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

void TagList(Output& out, const presentation::TagRows& rows) {
    RowTexts texts(rows);
    std::array<std::string_view, kColumnCount> cells;
    std::array<std::size_t, kColumnCount> widths{};
    for (int column = 0; column < kColumnCount; ++column) {
        cells[column] = presentation::ColumnHeader(column);
        widths[column] = DisplayWidth(cells[column]);
    }
    std::string number;
    for (std::int32_t row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            widths[column] =
                std::max(widths[column], DisplayWidth(Cell(rows, texts, row, column, number)));
        }
    }

    Line(out, cells, widths);
    std::array<std::string, kColumnCount> numbers;
    for (std::int32_t row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            cells[column] = Cell(rows, texts, row, column, numbers[column]);
        }
        Line(out, cells, widths);
    }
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

bool WriteTextReport(std::FILE* out, const presentation::AnalysisSession& session) {
    Output output(out);
    TagList(output, session.rows());
    output.lineEnd();
    Group(output, presentation::kMetaDataGroup, session.metaDataItems());
    output.lineEnd();
    Group(output, presentation::kStatisticsGroup, session.statisticsItems());
    return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace cli
