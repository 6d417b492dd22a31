#include "cli/hex_output.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "presentation/hex/file_reader.h"
#include "presentation/hex/hex_format.h"
#include "presentation/hex/hex_loader.h"

namespace cli {
namespace {

constexpr const char* kHexIncomplete = "vexlor-cli: the hex data could not be loaded completely\n";
// Show all goes out in pieces of whole 16-byte blocks.
constexpr std::size_t kPieceBytes = 4096 * 16;

void Refuse(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

std::string FileCutMessage(const std::string& path, std::uint64_t size, std::uint64_t needed) {
    return "vexlor-cli: " + path + " changed after the analysis: it now ends after " +
           std::to_string(size) + " bytes, the bytes to show reach " + std::to_string(needed) +
           "\n";
}

// The analysed file opened a second time through the hex store's own reader, with the
// command's messages for what goes wrong.
class HexSource {
public:
    // False, after telling why, when the file cannot be read again.
    bool open(const std::string& path, presentation::SessionListener& listener) {
        m_path = path;
        const int error = m_file.open(path);
        if (error == EINVAL || error == EISDIR) {
            Refuse(NotRegularFileMessage(path));
            return false;
        }
        if (error != 0) {
            // The loader's own message, as the window shows it.
            listener.OnLoaderMessage(presentation::kHexOpenFailedMessage);
            Refuse(kHexIncomplete);
            return false;
        }
        return true;
    }

    std::uint64_t size() const { return m_file.sizeAtOpen(); }

    // Fills `out` from `offset`; false, after telling why, when the file ends first or a read
    // fails.
    bool read(std::uint64_t offset, std::vector<std::uint8_t>& out, std::uint64_t needed) {
        const presentation::FileReader::Read got = m_file.readAt(offset, out);
        if (got.error != 0) {
            Refuse("vexlor-cli: reading " + m_path + " failed: " + ErrorText(got.error) + "\n");
            return false;
        }
        if (got.count < out.size()) {
            Refuse(FileCutMessage(m_path, offset + got.count, needed));
            return false;
        }
        return true;
    }

private:
    presentation::FileReader m_file;
    std::string m_path;
};

}  // namespace

bool Flushed(std::FILE* out) {
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool HexCanReadAgain(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return true;
    // A folder is left to the analysis, which refuses to open it.
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

std::string NotRegularFileMessage(const std::string& path) {
    return "vexlor-cli: " + path +
           " is not a regular file: --hex and --hex-all read the file a second time\n";
}

bool ReadRowBytes(const presentation::AnalysisSession& session,
                  presentation::SessionListener& listener, std::int32_t row,
                  std::vector<std::uint8_t>& bytes, std::uint64_t& begin) {
    const std::int32_t rows = session.rows().rowCount();
    if (row < 0 || row >= rows) {
        Refuse("vexlor-cli: row " + std::to_string(row) + " is not in the tag list, which has " +
               std::to_string(rows) + (rows == 1 ? " row\n" : " rows\n"));
        return false;
    }
    // Every row of the list has its segment.
    const std::uint64_t index = session.SegmentIndexOfRow(row);
    const engine::FlvSegPos segment = session.parser().segments()[index];
    begin = static_cast<std::uint64_t>(segment.beginPos);
    const auto end = static_cast<std::uint64_t>(segment.endPos);

    HexSource source;
    if (!source.open(session.filePath(), listener)) return false;
    if (source.size() <= end) {
        Refuse(FileCutMessage(session.filePath(), source.size(), end + 1));
        return false;
    }
    bytes.assign(end - begin + 1, 0);
    return source.read(begin, bytes, end + 1);
}

HexOutput WriteRowHex(std::FILE* out, const presentation::AnalysisSession& session,
                      presentation::SessionListener& listener, std::int32_t row) {
    std::vector<std::uint8_t> bytes;
    std::uint64_t begin = 0;
    if (!ReadRowBytes(session, listener, row, bytes, begin)) return HexOutput::Refused;
    std::string text;
    presentation::AppendTagBytes(text, bytes);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), out);
    return Flushed(out) ? HexOutput::Written : HexOutput::WriteFailed;
}

HexOutput WriteShowAll(std::FILE* out, const presentation::AnalysisSession& session,
                       presentation::SessionListener& listener) {
    // Without a segment the hex view has nothing to show.
    const std::optional<std::uint64_t> lastByte = session.lastByte();
    if (!lastByte) return Flushed(out) ? HexOutput::Written : HexOutput::WriteFailed;

    HexSource source;
    if (!source.open(session.filePath(), listener)) return HexOutput::Refused;
    const std::uint64_t needed = *lastByte + 1;
    if (source.size() < needed) {
        Refuse(FileCutMessage(session.filePath(), source.size(), needed));
        return HexOutput::Refused;
    }
    // The loader's end: the first block boundary after the last tag, or the end of the file.
    const std::uint64_t end = std::min(presentation::HexLoadEnd(*lastByte), source.size());

    std::vector<std::uint8_t> piece;
    std::string text;
    for (std::uint64_t offset = 0; offset < end; offset += piece.size()) {
        piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, end - offset)));
        if (!source.read(offset, piece, end)) {
            (void)Flushed(out);
            return HexOutput::Refused;
        }
        text.clear();
        presentation::AppendHexLines(text, piece);
        if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
            return HexOutput::WriteFailed;
        }
    }
    return Flushed(out) ? HexOutput::Written : HexOutput::WriteFailed;
}

}  // namespace cli
