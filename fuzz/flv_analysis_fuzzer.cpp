// One file image through the whole analysis, as Start and the hex panel run it: the engine with
// both side files, the texts and colours of every row, the grid's items, the interval series,
// the hex text of every segment and Show all. Besides the sanitizers, it checks what must hold
// for any input: rows and segments correspond, segments lie in the file one after the other,
// and every hex text shows exactly the file's bytes. The stream check runs in the same walk,
// once more with resync; its findings lie in the file and point at rows the list has. Every
// segment is dissected, its fields inside the segment and inside their parents, and so is every
// cut of the segment at a byte the dissection reached.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dissect.h"
#include "engine/flv_parser.h"
#include "engine/resource_strings.h"
#include "framework/logger/log_manager.h"
#include "fuzz_support.h"
#include "presentation/analysis_session.h"
#include "presentation/hex/hex_loader.h"
#include "presentation/hex/hex_store.h"
#include "presentation/texts/check_rows.h"
#include "presentation/texts/grid_items.h"
#include "presentation/texts/tag_rows.h"

namespace {

constexpr std::size_t kTagOverhead = 11 + 4;  // tag header and PreviousTagSize

// Takes every record at every level, so that the engine's log lines are formatted too.
class DiscardStream final : public framework::logger::IWriteStream {
public:
    void write(const char* text) override { FUZZ_CHECK(text != nullptr); }
};

class Listener final : public presentation::SessionListener {
public:
    void OnMessage(std::string_view text) override { messages.emplace_back(text); }
    void OnLoaderMessage(std::string_view text) override { messages.emplace_back(text); }

    std::vector<std::string> messages;
};

void PutGroup(std::string& out, std::uint8_t byte) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    out.append(digits, 2);
}

// The inspection text of bytes [begin, end]: the digits two by two, a blank after each pair,
// every 32nd digit ending its line, the last character removed.
std::string ExpectedTagText(std::span<const std::uint8_t> file, std::uint64_t begin,
                            std::uint64_t end) {
    std::string digits;
    for (std::uint64_t k = begin; k <= end; ++k) PutGroup(digits, file[k]);
    std::string out;
    int i = 0;
    for (char c : digits) {
        out.push_back(c);
        if (++i % 2 == 0) out.push_back(' ');
        if (i == 32) {
            out.back() = '\n';
            i = 0;
        }
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// Show all's text of the first `count` bytes: each read of up to 16 bytes is one line.
std::string ExpectedLines(std::span<const std::uint8_t> file, std::uint64_t count) {
    std::string out;
    for (std::uint64_t k = 0; k < count; ++k) {
        PutGroup(out, file[k]);
        out.push_back(k % 16 == 15 || k + 1 == count ? '\n' : ' ');
    }
    return out;
}

void CheckRows(presentation::AnalysisSession& session) {
    const presentation::TagRows& rows = session.rows();
    const engine::FlvParser& parser = session.parser();
    const std::size_t segments = parser.segments().size();
    const std::size_t tagSegments = segments == 0 ? 0 : segments - 1;
    const auto rowCount = static_cast<std::size_t>(rows.rowCount());
    // Below the list's own limit every parsed tag has its row.
    if (rows.rowCount() <= presentation::TagRows::kRowLimit) FUZZ_CHECK(rowCount == tagSegments);
    FUZZ_CHECK(rowCount <= tagSegments);

    for (std::int32_t row = 0; row < rows.rowCount(); ++row) {
        // A row inspects its own tag: the header, the data and the PreviousTagSize.
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        FUZZ_CHECK(session.RowSegment(row, begin, end));
        FUZZ_CHECK(end - begin + 1 == rows.record(row).dataSize + kTagOverhead);
        for (int column = 0; column < presentation::kColumnCount; ++column) {
            (void)rows.text(row, column);
        }
        (void)rows.colours(row);
    }
    // No row before the first, nor after the last tag: "Warning:tag idx exceeds." and 0, 0.
    for (const std::int32_t row : {-1, rows.rowCount()}) {
        if (row >= 0 && rowCount < tagSegments) continue;
        std::uint64_t begin = 1;
        std::uint64_t end = 1;
        FUZZ_CHECK(!session.RowSegment(row, begin, end) && begin == 0 && end == 0);
    }
}

// Without resync the segments follow on; with it a segment may begin after a skipped gap.
void CheckSegments(const engine::FlvParser& parser, std::size_t fileSize, bool resync) {
    const engine::SegmentList& segments = parser.segments();
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const engine::FlvSegPos& segment = segments[k];
        FUZZ_CHECK(segment.beginPos >= 0 && segment.beginPos <= segment.endPos);
        FUZZ_CHECK(segment.endPos < static_cast<std::int64_t>(fileSize));
        if (k > 0 && !resync) FUZZ_CHECK(segment.beginPos == segments[k - 1].endPos + 1);
        if (k > 0 && resync) FUZZ_CHECK(segment.beginPos > segments[k - 1].endPos);
    }
    if (!resync) FUZZ_CHECK(parser.resyncs() == 0);
}

void CheckFindings(const presentation::AnalysisSession& session, std::size_t fileSize) {
    const engine::StreamCheck* check = session.check();
    FUZZ_CHECK(check != nullptr);
    std::size_t errors = 0;
    std::int64_t previous = 0;
    for (const engine::CheckFinding& finding : check->findings()) {
        FUZZ_CHECK(finding.offset >= previous);
        FUZZ_CHECK(finding.offset <= static_cast<std::int64_t>(fileSize));
        previous = finding.offset;
        FUZZ_CHECK(finding.row == engine::kNoRow ||
                   (finding.row >= 0 && finding.row < session.rows().rowCount()));
        FUZZ_CHECK(finding.code.size() == 4 && !finding.message.empty());
        FUZZ_CHECK(finding.code[0] == (finding.level == engine::CheckLevel::Error     ? 'E'
                                       : finding.level == engine::CheckLevel::Warning ? 'W'
                                                                                      : 'I'));
        if (finding.level == engine::CheckLevel::Error) ++errors;
        for (int column = 0; column < presentation::kCheckColumnCount; ++column) {
            (void)presentation::CheckCellText(finding, column);
        }
    }
    FUZZ_CHECK(errors == check->errorCount());
    // A walk that stopped on a tag or went on past one has an error to say so.
    const engine::FlvParser& parser = session.parser();
    if (parser.walkEnd() == engine::WalkEnd::TagFailed || parser.resyncs() > 0 ||
        parser.headerFailed()) {
        FUZZ_CHECK(errors > 0);
    }
}

// Every field inside [begin, end) and inside its parent; at most one cut field in a tree.
void CheckFields(const std::vector<engine::DissectField>& fields, std::int64_t begin,
                 std::int64_t end, int& cuts) {
    for (const engine::DissectField& field : fields) {
        FUZZ_CHECK(field.offset >= begin && field.offset + field.length <= end);
        FUZZ_CHECK(field.bitOffset < 8);
        if (field.cut) ++cuts;
        CheckFields(field.fields, field.offset, field.offset + field.length, cuts);
    }
}

void CheckDissection(const engine::FlvParser& parser, std::span<const std::uint8_t> file) {
    engine::DissectContext context;
    const engine::SegmentList& segments = parser.segments();
    for (std::size_t k = 1; k < segments.size(); ++k) {
        const engine::FlvSegPos& segment = segments[k];
        const std::span<const std::uint8_t> tag = file.subspan(
            segment.beginPos, static_cast<std::size_t>(segment.endPos - segment.beginPos + 1));
        int cuts = 0;
        const std::vector<engine::DissectField> fields =
            engine::DissectTag(tag, segment.beginPos, context);
        CheckFields(fields, segment.beginPos, segment.endPos + 1, cuts);
        FUZZ_CHECK(cuts <= 1);
        const std::vector<std::size_t> path = engine::DeepestFieldAt(fields, segment.beginPos);
        FUZZ_CHECK(!path.empty() && path[0] == 0);
        // The same tag cut short, at a byte picked by its size: exactly one field says so.
        const std::size_t cut = tag.size() / 2;
        engine::DissectContext cutContext = context;
        cuts = 0;
        CheckFields(engine::DissectTag(tag.first(cut), segment.beginPos, cutContext),
                    segment.beginPos, segment.beginPos + static_cast<std::int64_t>(cut), cuts);
        FUZZ_CHECK(cuts == 1);
    }
}

void CheckHex(const presentation::AnalysisSession& session, std::span<const std::uint8_t> file) {
    const presentation::HexStore& store = session.hexStore();
    const std::optional<std::uint64_t> lastByte = session.lastByte();
    const std::uint64_t loadEnd =
        lastByte ? std::min<std::uint64_t>(file.size(), (*lastByte | 15) + 1) : 0;
    FUZZ_CHECK(store.bytesLoaded() == loadEnd);

    for (const engine::FlvSegPos& segment : session.parser().segments()) {
        const auto begin = static_cast<std::uint64_t>(segment.beginPos);
        const auto end = static_cast<std::uint64_t>(segment.endPos);
        const std::optional<std::string> shown = store.ShowTagHex(begin, end);
        FUZZ_CHECK(shown.has_value());
        FUZZ_CHECK(*shown == ExpectedTagText(file, begin, end));
        FUZZ_CHECK(store.FormatTagHex(begin, end) == *shown);
    }
    // The byte at bytesLoaded is not loaded yet: an inspection ending there is refused.
    FUZZ_CHECK(!store.ShowTagHex(0, store.bytesLoaded()).has_value());

    const std::string all = store.showAllText();
    FUZZ_CHECK(all == ExpectedLines(file, store.bytesLoaded()));
    std::string pieces;
    FUZZ_CHECK(store.writeShowAllText([&](std::string_view piece) { pieces.append(piece); }));
    FUZZ_CHECK(pieces == all);
    FUZZ_CHECK(store.hexLines(0, store.lineCount()) == all);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto entry = std::make_unique<framework::logger::LogStreamEntry>();
    entry->level = 6;
    entry->stream = std::make_unique<DiscardStream>();
    framework::logger::LogManager::instance().addStream(std::move(entry));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const std::string path = fuzz::ScratchFolder() + "/input.flv";
    fuzz::WriteFile(path, data, size);
    // The last byte picks the language, so both string tables are looked up.
    engine::SetUiLanguage(size > 0 && (data[size - 1] & 1) != 0 ? engine::UiLanguage::Chinese
                                                                : engine::UiLanguage::English);

    Listener listener;
    presentation::AnalysisSession session(listener);
    presentation::StartOptions options;
    options.pathText = path;
    options.outputVideo = true;
    options.outputAudio = true;
    options.limitItems = true;
    options.hexLoading = presentation::HexLoading::Deferred;
    options.check = true;
    if (session.Start(options) == presentation::StartOutcome::EmptyFile) {
        FUZZ_CHECK(size == 0);
        FUZZ_CHECK(listener.messages ==
                   std::vector<std::string>{std::string(presentation::kFileSizeZeroMessage)});
        return 0;
    }
    FUZZ_CHECK(!listener.messages.empty());
    FUZZ_CHECK(listener.messages.back() == engine::ResourceString(engine::ids::kFinish));
    FUZZ_CHECK(session.metaDataItems().size() == 10);
    FUZZ_CHECK(session.statisticsItems().size() == 2);

    const engine::FlvParser& parser = session.parser();
    CheckSegments(parser, size, false);
    CheckRows(session);
    CheckFindings(session, size);
    CheckDissection(parser, file);
    for (int column = 0; column < presentation::kColumnCount; ++column) {
        (void)presentation::ColumnHeader(column);
    }
    std::vector<std::int32_t> intervals;
    parser.GetVideoIntervals(intervals);
    parser.GetAudioIntervals(intervals);

    const std::optional<presentation::HexLoadResult> loaded = session.LoadHex();
    FUZZ_CHECK(loaded == (session.lastByte() ? presentation::HexLoadResult::Loaded
                                             : presentation::HexLoadResult::NothingToLoad));
    CheckHex(session, file);

    // The whole file once more, past every tag that cannot be read.
    Listener resyncListener;
    presentation::AnalysisSession resynced(resyncListener);
    options.limitItems = false;
    options.outputVideo = false;
    options.outputAudio = false;
    options.resync = true;
    resynced.Start(options);
    CheckSegments(resynced.parser(), size, true);
    CheckRows(resynced);
    CheckFindings(resynced, size);
    FUZZ_CHECK(resynced.LoadHex().has_value());
    CheckHex(resynced, file);
    return 0;
}
