#pragma once
// The bytes of the analysed file as far as the hex loader has passed them, and the hex panel's
// texts made from them when asked. The store keeps the file open and reads its bytes on demand
// through a chunk cache of fixed budget (ChunkCache), so its memory does not grow with the
// file: a file within the budget ends up wholly cached after the loader's pass, a larger one
// keeps the chunks used last.
//
// One writer (the loader of the latest Start) and any number of readers. The load's state
// changes under the exclusive side of one lock, and a reader takes its snapshot (HexBytes)
// under the shared side; bytesLoaded is also atomic so that it can be polled without the lock.
// A snapshot holds its file open and outlives the load it came from.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/hex/chunk_cache.h"
#include "presentation/hex/file_reader.h"
#include "presentation/hex/hex_bytes.h"

namespace presentation {

// Shown (in both languages) when a tag is inspected before its last byte has been loaded.
inline constexpr std::string_view kFileLoadingMessage = "文件读取中!";

class HexStore {
public:
    enum class AdvanceResult { Advanced, Refused, FileEnded, ReadFailed, OutOfMemory };

    explicit HexStore(std::uint64_t cacheBudget = ChunkCache::kDefaultBudget);
    HexStore(const HexStore&) = delete;
    HexStore& operator=(const HexStore&) = delete;

    // The cache's memory budget (rounded up to whole chunks); a smaller one lets go at once.
    void setCacheBudget(std::uint64_t bytes) { m_cache->setBudget(bytes); }
    const ChunkCache& cache() const { return *m_cache; }

    // Number of file bytes loaded so far, counted from offset 0.
    std::uint64_t bytesLoaded() const { return m_bytesLoaded.load(std::memory_order_acquire); }

    // The bytes loaded so far; they stay readable when the store is emptied or goes on loading.
    HexBytes snapshot() const;

    // What an inspection of the segment [begin, end] shows: its text once its last byte is
    // loaded (bytesLoaded > end), otherwise nothing, and the caller shows kFileLoadingMessage.
    std::optional<std::string> ShowTagHex(std::uint64_t begin, std::uint64_t end) const;

    // What an inspection of a segment that ends at `end` has to show, from one look at the
    // store: the loaded bytes when they reach past `end` (message empty), else a message:
    // kFileLoadingMessage while the load goes on, or the message its loader ended short with.
    struct Inspection {
        HexBytes bytes;
        std::string_view message;
    };
    Inspection inspect(std::uint64_t end) const;

    // The segment [begin, end] laid out as an inspection shows it, cut to what is loaded.
    std::string FormatTagHex(std::uint64_t begin, std::uint64_t end) const;

    // The text of Show all: every loaded 16-byte block as one line, in one go (3 characters per
    // byte); a view of a large file paints from a snapshot instead.
    std::string showAllText() const;
    // The same text handed out in pieces, so a whole large file never exists as one text. It
    // covers the bytes loaded when the call starts and ends early (false) when a new load
    // replaces them meanwhile.
    bool writeShowAllText(const std::function<void(std::string_view)>& sink) const;

    // Lines of the Show all text, for a view that paints only what is visible.
    std::uint64_t lineCount() const;
    std::string hexLines(std::uint64_t firstLine, std::uint64_t count) const;

    // The loaded bytes in [offset, offset + count), cut to what is loaded.
    std::vector<std::uint8_t> bytes(std::uint64_t offset, std::uint64_t count) const;

    // Loader side. beginLoad empties the store, takes `file` (none: the store stays empty) and
    // returns the load's ticket; the cache lets go of every earlier file's chunks. advance
    // passes the load on to `upTo` (exclusive): the bytes from bytesLoaded are read through the
    // cache and bytesLoaded moves past those the file holds (FileEnded when it ends first).
    // Calls with a ticket that a newer beginLoad replaced are refused.
    std::uint64_t beginLoad(FileReader file = {});
    AdvanceResult advance(std::uint64_t ticket, std::uint64_t upTo);
    // The ticket of the latest beginLoad, for a load that goes on where it ended.
    std::uint64_t currentLoad() const;
    // The load of `ticket` has ended before the bytes it was started for: what an inspection of
    // the bytes it did not reach says from now on (a text that lives as long as the program).
    // A later advance of the same load forgets it.
    void endShort(std::uint64_t ticket, std::string_view message);

private:
    const std::shared_ptr<ChunkCache> m_cache;
    mutable std::shared_mutex m_lock;
    std::shared_ptr<const CachedFile> m_file;
    std::uint64_t m_ticket = 0;
    std::string_view m_endMessage;
    std::atomic<std::uint64_t> m_bytesLoaded{0};
};

}  // namespace presentation
