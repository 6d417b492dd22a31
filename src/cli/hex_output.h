#pragma once
// --hex ROW and --hex-all: the texts of the hex view, read from the analysed file with the hex
// store's reader (FileReader) but without its cache, so that memory stays that of the
// analysis: one segment for a row, one piece at a time for the whole file.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "presentation/analysis_session.h"

namespace cli {

enum class HexOutput {
    Written,      // the text is on `out`
    Refused,      // a reason is on standard error, nothing (or only a beginning) on `out`
    WriteFailed,  // writing `out` failed
};

// Whether `path` names something the hex step can read a second time: a regular file, or
// nothing that exists (the analysis then reports it). FIFOs, devices and sockets would hand the
// hex step other bytes than the analysis saw, or none.
bool HexCanReadAgain(const std::string& path);

// "vexlor-cli: FILE is not a regular file ..." for a path HexCanReadAgain refuses.
std::string NotRegularFileMessage(const std::string& path);

// The bytes of list row `row`'s segment and the file offset of the first, read from the file
// again. A row the list does not hold, and a file that no longer holds the row's bytes, are
// refused with a message on standard error.
bool ReadRowBytes(const presentation::AnalysisSession& session,
                  presentation::SessionListener& listener, std::int32_t row,
                  std::vector<std::uint8_t>& bytes, std::uint64_t& begin);

// Whether `out` took everything written to it.
bool Flushed(std::FILE* out);

// What a click on list row `row` shows once the file is loaded, with a line feed. A row the
// list does not hold, and a file that no longer holds the row's bytes, are refused.
HexOutput WriteRowHex(std::FILE* out, const presentation::AnalysisSession& session,
                      presentation::SessionListener& listener, std::int32_t row);

// Show all's text of the file up to the first 16-byte block boundary after the last tag. A file
// that now ends before the last tag does is refused, after the lines it still holds.
HexOutput WriteShowAll(std::FILE* out, const presentation::AnalysisSession& session,
                       presentation::SessionListener& listener);

}  // namespace cli
