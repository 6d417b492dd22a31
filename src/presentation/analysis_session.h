#pragma once
// The Start command without its widgets, and what it leaves for the views: the engine, the tag
// list's rows, the grid's two groups and the hex data. The window and vexlor-cli both run
// their analyses through here, so Start has one body.
//
// Start, the row lookup and the accessors belong to one thread (the window's user-interface
// thread); only the hex store is shared with the loader and with inspection threads.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/check/stream_check.h"
#include "engine/flv_parser.h"
#include "engine/tag_listener.h"
#include "engine/timeline_observer.h"
#include "presentation/hex/hex_loader.h"
#include "presentation/hex/hex_store.h"
#include "presentation/texts/grid_items.h"
#include "presentation/texts/tag_rows.h"

namespace presentation {

inline constexpr std::string_view kFileSizeZeroMessage = "error: file size = 0";

// "PATH: file truncated", as tail -f says it: a followed file was cut under the follow.
inline constexpr std::string_view kFileTruncatedReason = "file truncated";
std::string FileTruncatedMessage(const std::string& path);

// Shown after the analysis for each side file that was asked for and is missing or cut short,
// as "output could not be completed: PATH: REASON". The analysis's results stay.
inline constexpr std::string_view kOutputIncompleteMessage = "output could not be completed";
std::string OutputIncompleteMessage(const engine::SideFileFailure& failure);

// The size test of Start: a file of size 0 has nothing to analyse ("error: file size = 0").
// A file whose size cannot be determined is not empty here: opening it tells what is wrong.
bool IsEmptyFile(const std::string& path);

class SessionListener {
public:
    virtual ~SessionListener() = default;

    // A text the window shows in a modal OK box, on the thread running Start (or RowSegment),
    // in the order they arise. Start goes on only when this returns.
    virtual void OnMessage(std::string_view text) = 0;

    // Row `row` of rows() has just been added, while the analysis runs.
    virtual void OnRowAdded(std::int32_t row) { (void)row; }

    // A text of the hex loader ("Failed to open files!"), on the thread running the load: the
    // loader's own thread, or the caller of LoadHex.
    virtual void OnLoaderMessage(std::string_view text) = 0;
};

enum class HexLoading {
    Background,  // Start begins a loader thread, as the window does
    Deferred,    // Start loads nothing; the caller runs LoadHex when (and if) it needs hex data
};

struct StartOptions {
    std::string pathText;      // what the path box holds
    bool outputVideo = false;  // "Output Video Stream"
    bool outputAudio = false;  // "Output Audio Stream"
    bool limitItems = true;    // "Limit 5000 items", checked at start-up
    HexLoading hexLoading = HexLoading::Background;
    // After a tag that cannot be read, go on at the next tag (see engine::ParseOptions).
    bool resync = false;
    // Run the stream check in the same walk; its findings are then in check().
    bool check = false;
    engine::CheckOptions checkOptions;
    // Gather the timeline in the same walk, at this step; it is then in timeline().
    bool timeline = false;
    std::uint32_t timelineStep = engine::Timeline::kDefaultStep;
    // Refuse a path that is not a regular file before opening it (engine::ParseOptions), as the
    // window does: it reads the file again for the hex view, and must never wait for a writer.
    bool regularFileOnly = false;
    // Keep only this many blocks of each per-tag list (rows, segments, timestamps) in memory,
    // the rest in temporary files (engine::ParseOptions), for a report that reads them once in
    // order after the walk. Never with a hex loader or a window reading them meanwhile.
    std::optional<std::size_t> spillBeyondBlocks = std::nullopt;
};

enum class StartOutcome {
    EmptyFile,  // "error: file size = 0" was shown; rows and grid stay empty, nothing else ran
    Analysed,   // the engine ran; its messages told how it went
};

class AnalysisSession {
public:
    // `listener` must outlive the session: a running loader reports to it until the
    // destructor has stopped it.
    explicit AnalysisSession(SessionListener& listener);
    ~AnalysisSession();
    AnalysisSession(const AnalysisSession&) = delete;
    AnalysisSession& operator=(const AnalysisSession&) = delete;

    // The output file of the latest capture start, which a path box holding an RTMP or HTTP
    // URL (capture::NamesCapture) stands for; empty until a capture has run.
    void setCaptureFilePath(std::string path) { m_captureFilePath = std::move(path); }
    const std::string& captureFilePath() const { return m_captureFilePath; }

    // ResetViews, the path rule, the size test, the analysis, the grid's items, one
    // OutputIncompleteMessage per side file the engine could not complete, and the start of
    // the hex load. A file whose size cannot be determined (no such file, an empty path, a
    // device) is not refused here: the engine then reports the file it cannot open.
    StartOutcome Start(const StartOptions& options);

    // Start on a file that is still being written, in steps. BeginFollow does what Start does
    // up to the analysis, walks what the file holds now, fills the grid's items and begins the
    // hex load of the tags walked so far (as Start would). Each FollowStep walks the tags that
    // were completed since and brings the grid's items up to date; it returns whether the file
    // grew since the step before. EndFollow walks what is left as Start would and finishes as
    // Start does. A follow of a file that only grows ends with exactly what Start on the
    // finished file gives: rows, segments, items, series, findings and side files.
    StartOutcome BeginFollow(const StartOptions& options);
    bool FollowStep();
    void EndFollow();
    // Between a BeginFollow that opened its file and EndFollow.
    bool following() const { return m_parser.following(); }
    // The walk of the follow can still add rows: no tag and no limit has ended it, and the file
    // was not cut under it.
    bool walking() const { return m_walking; }
    // The followed file became shorter than what was walked, or was written anew: the step that
    // found it said so (FileTruncatedMessage) and the follow walks no more; EndFollow ends it
    // with the tags walked so far.
    bool truncated() const { return m_parser.truncated(); }
    // The check's findings as they would stand if the file ended after the tags walked so far;
    // nothing when no check runs. After the follow, the same as check().
    std::optional<engine::StreamCheck> checkSoFar() const;

    // Loads the hex data of the latest analysis on the calling thread, after stopping a loader
    // that still runs. Nothing when no Start has reached the analysis.
    std::optional<HexLoadResult> LoadHex();

    // Asks the running loader to stop and waits for it; the store keeps what it loaded.
    void StopLoader();
    // Waits until the running loader has loaded all it was started for.
    void WaitForLoader();
    // Whether a loader thread is still at work (it may also have been asked to stop).
    bool loaderRunning() const { return m_loaderRunning.load(std::memory_order_acquire); }
    // How the loads of later Starts read (a copy goes to each loader thread).
    void setHexLoadOptions(HexLoadOptions options) { m_hexLoadOptions = std::move(options); }
    // The memory the hex store may keep of the file's bytes (ChunkCache::kDefaultBudget).
    void setHexCacheBudget(std::uint64_t bytes) { m_hexStore.setCacheBudget(bytes); }

    // The analysed file has grown and its walk has gone on to `lastByte` (the end of its new
    // last segment): a loader thread passes the new bytes, beginning where the load of the
    // latest Start has come to (a load still running is stopped and goes on from its place).
    // Rows already reached stay loaded and the store keeps what it holds. Nothing when no
    // Start has reached the analysis or `lastByte` is not beyond the last one.
    void ExtendHexLoad(std::uint64_t lastByte);

    // The index of the segment that list row `row` shows: row + 1, segment 0 being the file
    // header (or, when the header step failed, the bytes it consumed).
    std::uint64_t SegmentIndexOfRow(std::int32_t row) const;

    // The segment that a click on list row `row` inspects; beyond the last segment begin and
    // end are 0 and "Warning:tag idx exceeds." goes to OnMessage.
    bool RowSegment(std::int32_t row, std::uint64_t& begin, std::uint64_t& end);

    const std::string& filePath() const { return m_filePath; }
    const engine::FlvParser& parser() const { return m_parser; }
    // The stream check of the latest Start that asked for it and reached the analysis;
    // nothing otherwise. With "Limit 5000 items" it covers the tags the walk reached.
    const engine::StreamCheck* check() const { return m_check ? &*m_check : nullptr; }
    // The timeline of the latest Start that asked for it and reached the analysis, growing
    // while a follow runs; nothing otherwise. With "Limit 5000 items" it covers the tags the
    // walk reached.
    const engine::Timeline* timeline() const {
        if (m_timeline) return &m_timeline->timeline();
        return m_timelineInCheck && m_check ? &m_check->timeline() : nullptr;
    }
    const TagRows& rows() const { return m_rows; }
    // Whether "Limit 5000 items" left tags out of the latest analysis's list: the walk stopped
    // at the limit (also when the limit's tag was the file's last), or the list refused a row.
    bool limited() const {
        return m_parser.walkEnd() == engine::WalkEnd::TagLimit || m_rows.refusedByLimit();
    }
    // The grid's "MetaData" and "StatisticsData" groups; empty until an analysis filled them.
    const std::vector<GridItem>& metaDataItems() const { return m_metaDataItems; }
    const std::vector<GridItem>& statisticsItems() const { return m_statisticsItems; }
    // The last byte the hex load reads up to; nothing when the analysis recorded no segment.
    std::optional<std::uint64_t> lastByte() const { return m_lastByte; }
    const HexStore& hexStore() const { return m_hexStore; }

private:
    // The engine's reports, turned into rows and messages.
    class EngineListener : public engine::TagListener {
    public:
        explicit EngineListener(AnalysisSession& session) : m_session(session) {}
        void OnFlvTagFacts(const engine::TagFacts& facts) override;
        bool OnFlvTag(int tagType, int dataSize, std::uint32_t timestamp, int streamId,
                      std::uint8_t firstByte, std::string_view fourCc) override;
        void OnFlvMessage(std::string_view text) override;

    private:
        AnalysisSession& m_session;
    };

    void ResetViews(bool limitRows);
    // Start up to the analysis: false after "error: file size = 0".
    bool Prepare(const StartOptions& options, engine::ParseOptions& parseOptions);
    void FillGridItems();
    // The observers of the walk the options asked for.
    engine::TagObservers Observers();
    // Start after the analysis; `extendLoad` at the end of a follow, whose load goes on from
    // where its steps left it.
    void Finish(HexLoading hexLoading, bool extendLoad = false);
    std::string ResolvePath(const std::string& pathText) const;
    void StartLoader();

    SessionListener& m_listener;
    EngineListener m_engineListener{*this};
    engine::FlvParser m_parser;
    std::optional<engine::StreamCheck> m_check;
    std::optional<engine::TimelineObserver> m_timeline;
    // The timeline asked for is the check's own (see Prepare).
    bool m_timelineInCheck = false;
    TagRows m_rows;
    std::vector<GridItem> m_metaDataItems;
    std::vector<GridItem> m_statisticsItems;
    std::string m_captureFilePath;
    std::string m_filePath;
    bool m_analysed = false;  // whether the latest Start reached the analysis
    bool m_walking = false;
    HexLoading m_followHexLoading = HexLoading::Deferred;
    std::int64_t m_followedSize = -1;  // the file's size at the latest follow step
    std::optional<std::uint64_t> m_lastByte;
    HexStore m_hexStore;
    HexLoadOptions m_hexLoadOptions;
    std::atomic<bool> m_loaderRunning{false};
    // Declared last: destroyed first, so the loader stops before what it uses goes.
    std::jthread m_loader;
};

}  // namespace presentation
