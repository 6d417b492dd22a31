#pragma once
// The analysis for a person: the tag list as aligned columns under the list's headers, each
// row written as the walk adds it, then the grid's two groups once the walk has ended.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cli/row_texts.h"
#include "presentation/analysis_session.h"

namespace cli {

class TextReport {
public:
    // The columns are as wide as their headers or the widest text they can hold in the running
    // language: the type names, the number ranges (with `limitRows`, row numbers up to 5000).
    TextReport(std::FILE* out, const presentation::TagRows& rows, bool limitRows);
    TextReport(const TextReport&) = delete;
    TextReport& operator=(const TextReport&) = delete;

    // Row `row`, just added (the headers before the first).
    void Row(std::int32_t row);
    // The headers when no row came, then the two groups; false when writing failed.
    bool Finish(const presentation::AnalysisSession& session);

private:
    void Headers();

    std::FILE* m_out;
    const presentation::TagRows& m_rows;
    RowTexts m_texts;
    std::size_t m_widths[presentation::kColumnCount] = {};
    bool m_headersWritten = false;
    std::chrono::steady_clock::time_point m_lastFlush;
};

}  // namespace cli
