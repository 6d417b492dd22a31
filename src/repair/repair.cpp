#include "repair/repair.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/byte_writer.h"
#include "engine/check/check_codes.h"
#include "engine/check/check_text.h"
#include "engine/check/stream_check.h"
#include "engine/flv_format.h"
#include "engine/flv_parser.h"
#include "repair/output_file.h"
#include "repair/repair_planner.h"
#include "repair/repair_texts.h"

namespace repair {
namespace {

using engine::checktext::Say;

using engine::flv::kTagHeaderSize;
using engine::flv::kTagOverhead;
// The file header and PreviousTagSize0.
constexpr std::size_t kFileHeaderSize =
    engine::flv::kFileHeaderSize + engine::flv::kPreviousTagSizeSize;

// The walk's tags need not be listed.
class QuietListener final : public engine::TagListener {
public:
    bool OnFlvTag(int, int, std::uint32_t, int, std::uint8_t, std::string_view) override {
        return false;
    }
    void OnFlvMessage(std::string_view) override {}
};

// The check's findings that the repair mends as a whole (the header, the tags it cannot read,
// onMetaData), with what it did; the rest it reports itself, tag by tag.
const char* MendedByRewrite(std::string_view code) {
    static constexpr std::pair<std::string_view, const char*> kMended[] = {
        {"E102", "header rewritten"},
        {"W103", "header rewritten"},
        {"E104", "header rewritten"},
        {"W105", "TypeFlags rewritten"},
        {"W106", "TypeFlags rewritten"},
        {"W107", "TypeFlags rewritten"},
        {"W108", "header rewritten"},
        {"E205", "dropped"},
        {"E206", "dropped"},
        {"E207", "dropped"},
        {"W208", "dropped"},
        {"E209", "skipped"},
        {"W701", "onMetaData rewritten"},
        {"W702", "onMetaData rewritten"},
        {"W703", "onMetaData rewritten"},
        {"W704", "onMetaData rewritten"},
        {"W705", "onMetaData rewritten"},
        {"W706", "onMetaData rewritten"},
        {"W707", "onMetaData rewritten"},
        {"W708", "moved to the front and rewritten"},
        {"W709", "dropped"},
        {"W710", "onMetaData rewritten"},
        {"I712", "dropped"},
    };
    for (const auto& [mended, done] : kMended) {
        if (mended == code) return done;
    }
    return nullptr;
}

// Audio and video drift apart where one of them jumped: the shift of that jump mends it.
bool MendedByShift(const std::vector<engine::CheckFinding>& changes, std::size_t count,
                   std::int64_t offset) {
    // Only the first `count` entries are searched: the planner's own changes. The caller appends
    // check findings to the same vector while it asks.
    for (std::size_t i = 0; i < count; ++i) {
        if (changes[i].offset == offset &&
            (changes[i].code == engine::codes::kTimestampBack.code ||
             changes[i].code == engine::codes::kTimestampJump.code)) {
            return true;
        }
    }
    return false;
}

bool ReportedAt(const std::vector<engine::CheckFinding>& changes, std::size_t count,
                const engine::CheckFinding& finding) {
    for (std::size_t i = 0; i < count; ++i) {
        if (changes[i].offset == finding.offset && changes[i].code == finding.code) return true;
    }
    return false;
}

bool SameFile(const struct stat& a, const std::string& path) {
    struct stat b {};
    // Device and inode are compared, not names, so a link or another spelling of the path counts
    // as the same file. An output that does not exist yet fails the stat and is no match.
    return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What is taken off every timestamp of a part, and its onMetaData.
void FinishPlan(std::vector<PartPlan>& parts, const RepairOptions& options,
                std::vector<engine::CheckFinding>& changes) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        PartPlan& p = parts[i];
        const std::int64_t first = p.firstTimestamp.value_or(0);
        // The check's rule: a stream whose first frame is past the threshold starts far from
        // 0. The file is brought to 0 as a whole, so that the streams stay aligned.
        const auto threshold = static_cast<std::int64_t>(options.jumpMs);
        const bool videoFar = p.videoFrames > 0 && p.firstVideo > threshold;
        const bool audioFar = p.audioFrames > 0 && p.firstAudio > threshold;
        if (!options.keepTimestamps && first > 0 && (i > 0 || videoFar || audioFar)) {
            p.base = first;
            if (i == 0) {
                const bool video = videoFar && (!audioFar || p.firstVideo <= p.firstAudio);
                changes.push_back(
                    {engine::codes::kFirstTimestamp.level, engine::codes::kFirstTimestamp.code,
                     (video ? p.firstVideoOffset : p.firstAudioOffset) + 4, engine::kNoRow,
                     Say("first ", video ? "video" : "audio", " timestamp is ",
                         video ? p.firstVideo : p.firstAudio,
                         " ms, far from 0: every timestamp shifted by ", -first,
                         " ms, so that the file begins at 0")});
            }
        }
        MetadataValues v;
        v.hasVideo = p.hasVideo;
        v.hasAudio = p.hasAudio;
        const double lastVideo = static_cast<double>(p.lastVideo - p.base);
        const double lastAudio = static_cast<double>(p.lastAudio - p.base);
        double end = 0;
        double last = 0;
        if (p.videoFrames > 0) {
            end = std::max(end, lastVideo + static_cast<double>(p.videoInterval));
            last = std::max(last, lastVideo);
        }
        if (p.audioFrames > 0) {
            end = std::max(end, lastAudio + static_cast<double>(p.audioInterval));
            last = std::max(last, lastAudio);
        }
        // The span of the copy's frames, as the check measures it.
        v.duration = std::max(0.0, end - static_cast<double>(first - p.base)) / 1000;
        v.lasttimestamp = last / 1000;
        if (p.picture) {
            v.width = p.picture->width;
            v.height = p.picture->height;
        }
        if (p.videoFrames >= 2 && p.lastVideo > p.firstVideo) {
            v.framerate = static_cast<double>(p.videoFrames - 1) * 1000 /
                          static_cast<double>(p.lastVideo - p.firstVideo);
        }
        // Kilobits of 1024 per second, as flvmeta and yamdi count them, over the time the
        // stream itself lasts.
        auto rate = [](std::uint64_t bytes, std::uint64_t frames, std::int64_t first,
                       std::int64_t lastFrame, std::int64_t interval) -> std::optional<double> {
            const std::int64_t spanMs = lastFrame - first + interval;
            if (frames == 0 || spanMs <= 0) return std::nullopt;
            return static_cast<double>(bytes) * 8 / 1024 / (static_cast<double>(spanMs) / 1000);
        };
        v.videodatarate =
            rate(p.videoBytes, p.videoFrames, p.firstVideo, p.lastVideo, p.videoInterval);
        v.audiodatarate =
            rate(p.audioBytes, p.audioFrames, p.firstAudio, p.lastAudio, p.audioInterval);
        if (p.videoCodec) v.videocodecid = *p.videoCodec;
        if (p.audioCodec) v.audiocodecid = *p.audioCodec;
        for (const PartPlan::KeyFrame& key : p.keyFrames) {
            v.times.push_back(static_cast<double>(key.timestamp - p.base) / 1000);
            v.filepositions.push_back(0);
        }
        if (!v.times.empty()) {
            v.lastkeyframetimestamp = v.times.back();
            v.lastkeyframelocation = 0;
        }
        // The body's size does not depend on the positions: measure it, then place them.
        const std::size_t bodySize = MetadataBody(v, p.kept).size();
        const std::uint64_t tagsBegin = kFileHeaderSize + kTagOverhead + bodySize;
        for (std::size_t k = 0; k < p.keyFrames.size(); ++k) {
            v.filepositions[k] = static_cast<double>(tagsBegin + p.keyFrames[k].position);
        }
        if (!v.filepositions.empty()) v.lastkeyframelocation = v.filepositions.back();
        v.filesize = static_cast<double>(tagsBegin + p.tagBytes);
        p.metadata = MetadataBody(v, p.kept);
    }
}

// The second walk's tags, into one file per part.
class PartWriter final : public RepairSink {
public:
    // The plans and paths are held by reference and must outlive the writer. OutputFile can be
    // neither copied nor moved, so the vector gets its full size here.
    PartWriter(const std::vector<PartPlan>& parts, const std::vector<std::string>& paths)
        : m_parts(parts), m_paths(paths), m_files(parts.size()) {}

    void BeginPart(std::size_t index) override {
        if (!m_error.empty()) return;
        if (m_current) Finish();
        if (!m_error.empty()) return;
        m_current = index;
        OutputFile& file = m_files[index];
        if (!file.create(m_paths[index], m_error)) return;
        const PartPlan& p = m_parts[index];
        namespace flv = engine::flv;
        std::vector<std::uint8_t> head;
        engine::ByteWriter out(head);
        out.bytes("FLV", 3);
        out.u8(1);  // version
        out.u8((p.hasAudio ? flv::kHasAudio : 0) | (p.hasVideo ? flv::kHasVideo : 0));
        out.u32(flv::kFileHeaderSize);  // DataOffset
        out.u32(0);                     // PreviousTagSize0
        // The onMetaData tag: at 0 ms, StreamID 0.
        out.u8(flv::kScriptTag);
        out.u24(p.metadata.size());
        out.uintBE(7, 0);
        Write(head.data(), head.size());
        Write(p.metadata.data(), p.metadata.size());
        std::vector<std::uint8_t> size;
        engine::ByteWriter(size).u32(kTagHeaderSize + p.metadata.size());
        Write(size.data(), size.size());
    }

    void Tag(const std::uint8_t* header, const std::uint8_t* head, std::size_t headSize,
             const std::uint8_t* rest, std::size_t restSize) override {
        if (!m_error.empty() || !m_current) return;
        Write(header, kTagHeaderSize);
        Write(head, headSize);
        Write(rest, restSize);
        std::vector<std::uint8_t> size;
        size.reserve(engine::flv::kPreviousTagSizeSize);
        engine::ByteWriter(size).u32(kTagHeaderSize + headSize + restSize);
        Write(size.data(), size.size());
    }

    // Finishes the last file and, when every part was written, gives each its name.
    bool Complete(std::string& error) {
        // No further BeginPart follows the last part, so it is finished here.
        if (m_error.empty() && m_current) Finish();
        // The last part begun must be the last one planned: with three files m_current has to be
        // 2. Otherwise the second walk found fewer parts than the first.
        if (m_error.empty() && (!m_current || *m_current + 1 != m_files.size())) {
            m_error = "the input changed while it was repaired";
        }
        // Renaming starts only once every part is complete and on disk, and stops at the first
        // failure.
        for (std::size_t i = 0; m_error.empty() && i < m_files.size(); ++i) {
            m_files[i].commit(m_error);
        }
        if (!m_error.empty()) {
            for (OutputFile& file : m_files) file.discard();
            error = m_error;
            return false;
        }
        return true;
    }

    void Abandon() {
        for (OutputFile& file : m_files) file.discard();
    }

private:
    void Write(const void* data, std::size_t size) {
        if (size == 0 || !m_error.empty()) return;
        OutputFile& file = m_files[*m_current];
        // write() only says that it failed; finish() hands out the stored reason and closes the
        // file.
        if (!file.write(data, size)) file.finish(m_error);
    }
    void Finish() {
        if (m_error.empty()) m_files[*m_current].finish(m_error);
    }

    const std::vector<PartPlan>& m_parts;
    const std::vector<std::string>& m_paths;
    std::vector<OutputFile> m_files;
    // The part being written; empty until the first BeginPart.
    std::optional<std::size_t> m_current;
    std::string m_error;
};

}  // namespace

std::size_t RepairResult::errorCount() const {
    return static_cast<std::size_t>(
        std::count_if(changes.begin(), changes.end(),
                      [](const auto& c) { return c.level == engine::CheckLevel::Error; }));
}

std::size_t RepairResult::warningCount() const {
    return static_cast<std::size_t>(
        std::count_if(changes.begin(), changes.end(),
                      [](const auto& c) { return c.level == engine::CheckLevel::Warning; }));
}

std::string PartPath(const std::string& output, std::size_t number) {
    std::string stem = output;
    const std::size_t slash = stem.rfind('/');
    const std::size_t dot = stem.rfind('.');
    // The dot must belong to the file name and not begin it, so "/a.b/film" and "/v/.film" stay
    // whole. "/v/film.mp4" with number 2 becomes "/v/film-2.flv".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        stem.resize(dot);
    }
    return Say(stem, "-", number, ".flv");
}

namespace {

// Both walks go on past a tag they cannot read, and read only a regular file (twice).
engine::ParseOptions WalkOptions() {
    engine::ParseOptions parse;
    parse.resync = true;
    parse.regularFileOnly = true;
    return parse;
}

// The input is a regular file, and not the output: the repair never writes over its input.
bool CheckInput(const std::string& input, const std::string& output, struct stat& in,
                RepairResult& result) {
    std::string& error = result.error;
    if (::stat(input.c_str(), &in) != 0) {
        error = Say(input, ": ", std::strerror(errno));
        return false;
    }
    if (!S_ISREG(in.st_mode)) {
        error = Say(input, ": not a regular file");
        return false;
    }
    if (SameFile(in, output)) {
        error = OverInputText(output);
        result.overInput = output;
        return false;
    }
    return true;
}

// The check's findings that the repair mends: those it mends as a whole, and a drift that one
// of its own shifts mended.
void TakeCheckFindings(const engine::StreamCheck& check, const RepairPlanner& planner,
                       std::size_t ownChanges, std::vector<engine::CheckFinding>& changes) {
    for (const engine::CheckFinding& finding : check.findings()) {
        // What the planner reported itself (a new push's onMetaData) is reported once.
        if (ReportedAt(changes, ownChanges, finding)) continue;
        if (const char* done = MendedByRewrite(finding.code)) {
            std::string message = Say(finding.message, ": ", done);
            const auto gap = planner.gaps().find(finding.offset);
            if (finding.code == engine::codes::kSkipped.code && gap != planner.gaps().end()) {
                message += Say("; the timestamps after them go on later (", gap->second,
                               "): the time of what was lost, kept");
            }
            changes.push_back(
                {finding.level, finding.code, finding.offset, engine::kNoRow, std::move(message)});
        } else if (finding.code == engine::codes::kDrift.code &&
                   MendedByShift(changes, ownChanges, finding.offset)) {
            changes.push_back({finding.level, finding.code, finding.offset, engine::kNoRow,
                               Say(finding.message, ": mended by that shift")});
        }
    }
}

// The first walk: the check and the planner measure each part and decide every change.
bool PlanParts(const std::string& input, const RepairOptions& options,
               const std::function<void(std::int64_t)>& progress, std::vector<PartPlan>& parts,
               std::vector<engine::CheckFinding>& changes, std::string& error) {
    engine::FlvParser parser;
    engine::CheckOptions checkOptions;
    checkOptions.jumpThresholdMs = options.jumpMs;
    engine::StreamCheck check(checkOptions);
    RepairPlanner planner(options, parts, &changes, nullptr, progress);
    QuietListener listener;
    parser.ParseFLVFile(input, WalkOptions(), listener, engine::TagObservers{&check, &planner});
    if (parser.walkEnd() == engine::WalkEnd::NotRun) {
        error = Say(input, ": ", std::strerror(parser.openError()));
        return false;
    }
    if (!planner.signatureFound() || parts.empty()) {
        error = Say(input, ": not an FLV file (no \"FLV\" signature): nothing written");
        return false;
    }
    const std::size_t ownChanges = changes.size();
    if (!planner.metaDataSeen()) {
        changes.push_back({engine::codes::kMetaNotFirst.level, engine::codes::kMetaNotFirst.code,
                           static_cast<std::int64_t>(kFileHeaderSize), engine::kNoRow,
                           "no onMetaData: one written first, from what the walk measured"});
    }
    TakeCheckFindings(check, planner, ownChanges, changes);
    return true;
}

// OUT, or OUT-1.flv, OUT-2.flv, ... for the parts of a split; none of them the input.
bool PartPaths(const std::string& output, std::size_t count, const struct stat& in,
               std::vector<std::string>& paths, RepairResult& result) {
    for (std::size_t i = 0; i < count; ++i) {
        paths.push_back(count == 1 ? output : PartPath(output, i + 1));
        if (SameFile(in, paths.back())) {
            result.error = OverInputText(paths.back());
            result.overInput = paths.back();
            return false;
        }
    }
    return true;
}

// The second walk: the planner, deciding again, hands each tag to the writer; a walk that
// decides otherwise met another input.
bool WriteParts(const std::string& input, const RepairOptions& options,
                const std::function<void(std::int64_t)>& progress, std::vector<PartPlan>& parts,
                const std::vector<std::string>& paths, std::string& error) {
    PartWriter writer(parts, paths);
    bool diverged = false;
    {
        engine::FlvParser parser;
        RepairPlanner planner(options, parts, nullptr, &writer, progress);
        QuietListener listener;
        parser.ParseFLVFile(input, WalkOptions(), listener, &planner);
        diverged = planner.diverged() || parser.walkEnd() == engine::WalkEnd::NotRun;
    }
    if (diverged) {
        writer.Abandon();
        error = Say(input, ": the input changed while it was repaired: nothing written");
        return false;
    }
    std::string written;
    if (!writer.Complete(written)) {
        error = Say(written, ": nothing written");
        return false;
    }
    return true;
}

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    return ::stat(a.c_str(), &first) == 0 && SameFile(first, b);
}

RepairResult RepairFLVFile(const std::string& input, const std::string& output,
                           const RepairOptions& options, const RepairProgress& progress) {
    RepairResult result;
    struct stat in {};
    if (!CheckInput(input, output, in, result)) return result;
    const std::int64_t total = 2 * static_cast<std::int64_t>(in.st_size);
    auto reporter = [&](std::int64_t base) {
        return [&progress, base, total](std::int64_t offset) {
            if (progress) progress(base + offset, total);
        };
    };
    std::vector<PartPlan> parts;
    std::vector<engine::CheckFinding> changes;
    if (!PlanParts(input, options, reporter(0), parts, changes, result.error)) return result;
    FinishPlan(parts, options, changes);
    std::stable_sort(changes.begin(), changes.end(),
                     [](const auto& a, const auto& b) { return a.offset < b.offset; });
    std::vector<std::string> paths;
    if (!PartPaths(output, parts.size(), in, paths, result)) return result;
    if (!WriteParts(input, options, reporter(in.st_size), parts, paths, result.error))
        return result;
    if (progress) progress(total, total);
    result.written = true;
    result.outputs = std::move(paths);
    result.changes = std::move(changes);
    return result;
}

}  // namespace repair
