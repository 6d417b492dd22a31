#include "presentation/analysis_session.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "capture/capture_url.h"

namespace presentation {

std::string OutputIncompleteMessage(const engine::SideFileFailure& failure) {
    std::string text(kOutputIncompleteMessage);
    text.append(": ").append(failure.path).append(": ").append(failure.reason);
    return text;
}

std::string FileTruncatedMessage(const std::string& path) {
    return path + ": " + std::string(kFileTruncatedReason);
}

void AnalysisSession::EngineListener::OnFlvTagFacts(const engine::TagFacts& facts) {
    m_session.m_rows.setNextFacts(facts);
}

bool AnalysisSession::EngineListener::OnFlvTag(int tagType, int dataSize, std::uint32_t timestamp,
                                               int streamId, std::uint8_t firstByte,
                                               std::string_view fourCc) {
    TagRows& rows = m_session.m_rows;
    // A row that was not taken is not announced, and the parser gets the false back.
    if (!rows.OnFlvTag(tagType, dataSize, timestamp, streamId, firstByte, fourCc)) return false;
    m_session.m_listener.OnRowAdded(rows.rowCount() - 1);
    return true;
}

void AnalysisSession::EngineListener::OnFlvMessage(std::string_view text) {
    m_session.m_listener.OnMessage(text);
}

bool IsEmptyFile(const std::string& path) {
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    // A file whose size cannot be read does not count as empty, so the analysis goes on to the
    // parser.
    return !sizeError && size == 0;
}

AnalysisSession::AnalysisSession(SessionListener& listener) : m_listener(listener) {}

AnalysisSession::~AnalysisSession() {
    // The loader thread uses the store, the listener and the running flag through `this`, so it
    // must end before any member is destroyed.
    StopLoader();
}

void AnalysisSession::ResetViews(bool limitRows) {
    m_rows.reset(limitRows);
    m_metaDataItems.clear();
    m_statisticsItems.clear();
}

std::string AnalysisSession::ResolvePath(const std::string& pathText) const {
    // The box names the capture when it holds an RTMP or HTTP URL; only lower-case schemes
    // count.
    if (capture::NamesCapture(pathText)) return m_captureFilePath;
    return pathText;
}

bool AnalysisSession::Prepare(const StartOptions& options, engine::ParseOptions& parseOptions) {
    if (m_parser.following()) EndFollow();
    ResetViews(options.limitItems);
    m_analysed = false;
    m_walking = false;
    m_followedSize = -1;
    m_lastByte.reset();
    m_check.reset();
    m_timeline.reset();
    m_timelineInCheck = false;
    m_filePath = ResolvePath(options.pathText);

    if (IsEmptyFile(m_filePath)) {
        m_listener.OnMessage(kFileSizeZeroMessage);
        return false;
    }

    parseOptions.outputVideo = options.outputVideo;
    parseOptions.outputAudio = options.outputAudio;
    parseOptions.limitItems = options.limitItems;
    parseOptions.resync = options.resync;
    parseOptions.regularFileOnly = options.regularFileOnly;
    parseOptions.spillBeyondBlocks = options.spillBeyondBlocks;
    if (options.spillBeyondBlocks) m_rows.spillBeyond(*options.spillBeyondBlocks);
    if (options.check) m_check.emplace(options.checkOptions);
    // The check gathers the timeline at the default step from every tag: a second one of that
    // step would be the same, gathered twice.
    m_timelineInCheck =
        options.timeline && options.check && options.timelineStep == engine::Timeline::kDefaultStep;
    if (options.timeline && !m_timelineInCheck) m_timeline.emplace(options.timelineStep);
    return true;
}

engine::TagObservers AnalysisSession::Observers() {
    return {m_check ? &*m_check : nullptr, m_timeline ? &*m_timeline : nullptr};
}

void AnalysisSession::FillGridItems() {
    engine::FlvMetaData metaData;
    m_parser.GetMetaData(metaData);
    m_metaDataItems = MetaDataItems(metaData);
    std::uint64_t videoTags = 0;
    std::uint64_t audioTags = 0;
    m_parser.GetTagCounts(videoTags, audioTags);
    m_statisticsItems = StatisticsItems(videoTags, audioTags);
}

void AnalysisSession::Finish(HexLoading hexLoading, bool extendLoad) {
    m_walking = false;
    if (m_parser.walkEnd() == engine::WalkEnd::NotRun) {
        m_check.reset();
        m_timeline.reset();
    }
    m_analysed = true;
    FillGridItems();

    for (const engine::SideFileFailure& failure : m_parser.sideFileFailures()) {
        m_listener.OnMessage(OutputIncompleteMessage(failure));
    }

    const std::optional<std::uint64_t> lastByte = LastByteToLoad(m_parser);
    // The end of a follow carries its load on to the last tags rather than reading the file
    // again from its start.
    if (hexLoading == HexLoading::Background && extendLoad && m_lastByte && lastByte) {
        ExtendHexLoad(*lastByte);
        return;
    }
    m_lastByte = lastByte;
    if (hexLoading == HexLoading::Background) StartLoader();
}

StartOutcome AnalysisSession::Start(const StartOptions& options) {
    engine::ParseOptions parseOptions;
    if (!Prepare(options, parseOptions)) return StartOutcome::EmptyFile;
    m_parser.ParseFLVFile(m_filePath, parseOptions, m_engineListener, Observers());
    Finish(options.hexLoading);
    return StartOutcome::Analysed;
}

StartOutcome AnalysisSession::BeginFollow(const StartOptions& options) {
    engine::ParseOptions parseOptions;
    if (!Prepare(options, parseOptions)) return StartOutcome::EmptyFile;
    if (!m_parser.BeginFLVFile(m_filePath, parseOptions, m_engineListener, Observers())) {
        Finish(options.hexLoading);
        return StartOutcome::Analysed;
    }
    m_followHexLoading = options.hexLoading;
    m_walking = true;
    FollowStep();
    // The tags walked so far can be inspected as after a Start; each step and the end of the
    // follow carry the load on to the tags they walked.
    m_analysed = true;
    m_lastByte = LastByteToLoad(m_parser);
    if (m_followHexLoading == HexLoading::Background) StartLoader();
    return StartOutcome::Analysed;
}

bool AnalysisSession::FollowStep() {
    if (!m_parser.following()) return false;
    const bool truncatedBefore = m_parser.truncated();
    m_walking = m_parser.FollowFLVFile();
    if (m_parser.truncated() && !truncatedBefore) {
        m_listener.OnMessage(FileTruncatedMessage(m_filePath));
    }
    FillGridItems();
    // The bytes of the tags this step walked are loaded for the hex panel as they come.
    if (m_analysed && m_followHexLoading == HexLoading::Background) {
        if (const std::optional<std::uint64_t> lastByte = LastByteToLoad(m_parser)) {
            ExtendHexLoad(*lastByte);
        }
    }
    const std::int64_t size = m_parser.state().input.fileSize();
    const bool grew = size != m_followedSize;
    m_followedSize = size;
    return grew;
}

void AnalysisSession::EndFollow() {
    if (!m_parser.following()) return;
    m_parser.EndFLVFile();
    // The walk ended before the file did: onMetaData describes more than was walked.
    if (m_parser.truncated() && m_check) m_check->LeaveOutFinishedFileClaims();
    Finish(m_followHexLoading, true);
}

std::optional<engine::StreamCheck> AnalysisSession::checkSoFar() const {
    if (!m_check) return std::nullopt;
    if (!m_parser.following()) return m_check;
    std::int64_t lastEnd = -1;
    m_parser.GetLastTagEnd(lastEnd);
    // A walk still under way has no end yet, so the copy is finished as if the input ended here.
    // m_check itself is left to go on with the next step.
    const engine::WalkEnd walkEnd = m_parser.walkEnd() == engine::WalkEnd::NotRun
                                        ? engine::WalkEnd::EndOfInput
                                        : m_parser.walkEnd();
    // lastEnd is the last byte of the tag, so the data ends one further: 999 gives 1000, and the
    // initial -1 gives 0.
    return m_check->FinishedCopy(walkEnd, lastEnd + 1);
}

void AnalysisSession::StartLoader() {
    // One loader at a time fills the store: the previous one is stopped before the next begins.
    StopLoader();
    // Set before the thread starts; set afterwards, it could overwrite the false of a loader that
    // finished quickly.
    m_loaderRunning.store(true, std::memory_order_release);
    m_loader = std::jthread(
        [this](std::stop_token stop, std::string path, std::optional<std::uint64_t> lastByte,
               HexLoadOptions options) {
            LoadHexDump(
                m_hexStore, path, lastByte, stop,
                [this](std::string_view text) { m_listener.OnLoaderMessage(text); }, options);
            m_loaderRunning.store(false, std::memory_order_release);
        },
        m_filePath, m_lastByte, m_hexLoadOptions);
}

void AnalysisSession::ExtendHexLoad(std::uint64_t lastByte) {
    // With bytes loaded up to 5000, a request for 5000 or less does nothing, while 8000 carries
    // the load on.
    if (!m_analysed || (m_lastByte && lastByte <= *m_lastByte)) return;
    if (!m_lastByte) {
        // The Start found no segment and opened no file: this is the file's first load.
        m_lastByte = lastByte;
        StartLoader();
        return;
    }
    StopLoader();
    m_lastByte = lastByte;
    m_loaderRunning.store(true, std::memory_order_release);
    m_loader = std::jthread(
        [this](std::stop_token stop, std::uint64_t last, HexLoadOptions options) {
            ExtendHexDump(m_hexStore, last, stop, options);
            m_loaderRunning.store(false, std::memory_order_release);
        },
        lastByte, m_hexLoadOptions);
}

std::optional<HexLoadResult> AnalysisSession::LoadHex() {
    // The load below runs on the caller's thread and writes the same store. Its empty stop token
    // means that it cannot be cancelled.
    StopLoader();
    if (!m_analysed) return std::nullopt;
    return LoadHexDump(
        m_hexStore, m_filePath, m_lastByte, std::stop_token(),
        [this](std::string_view text) { m_listener.OnLoaderMessage(text); }, m_hexLoadOptions);
}

void AnalysisSession::StopLoader() {
    if (!m_loader.joinable()) return;
    // The join blocks until the loader has noticed the request and returned.
    m_loader.request_stop();
    m_loader.join();
}

void AnalysisSession::WaitForLoader() {
    // Lets the loader run to its end, where StopLoader asks it to break off.
    if (m_loader.joinable()) m_loader.join();
}

std::uint64_t AnalysisSession::SegmentIndexOfRow(std::int32_t row) const {
    // A negative row is no row of the list: it is looked up like one beyond the last segment.
    if (row < 0) return ~std::uint64_t{0};
    // Row 0 is segment 1; segment 0 has no row in the list.
    return static_cast<std::uint64_t>(row) + 1;
}

bool AnalysisSession::RowSegment(std::int32_t row, std::uint64_t& begin, std::uint64_t& end) {
    std::int64_t first = 0;
    std::int64_t last = 0;
    const bool found = m_parser.GetTagPos(SegmentIndexOfRow(row), first, last, m_engineListener);
    // Segments never begin or end before offset 0; the casts only change the type.
    begin = static_cast<std::uint64_t>(first);
    end = static_cast<std::uint64_t>(last);
    return found;
}

}  // namespace presentation
