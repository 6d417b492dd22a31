#pragma once
// The bytes of the analysed file as far as the hex loader has read them, kept once (about one
// byte of memory per file byte) and turned into the hex panel's texts only when asked.
//
// One writer (the loader of the latest Start) and any number of readers. Every change happens
// under the exclusive side of one lock, and a reader takes its snapshot (HexBytes) under the
// shared side; bytesLoaded is also atomic so that it can be polled without the lock. A block is
// stored before bytesLoaded moves past it, so bytes below bytesLoaded are always those of the
// current load. Stored bytes are never written again and beginLoad only lets go of the chunks,
// so a snapshot reads them without the lock and outlives the load it came from.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/hex_bytes.h"

namespace presentation {

// Shown (in both languages) when a tag is inspected before its last byte has been loaded.
inline constexpr std::string_view kFileLoadingMessage = "文件读取中!";

class HexStore {
public:
    enum class AppendResult { Stored, Refused, OutOfMemory };

    HexStore() = default;
    HexStore(const HexStore&) = delete;
    HexStore& operator=(const HexStore&) = delete;

    // Number of file bytes loaded so far, counted from offset 0.
    std::uint64_t bytesLoaded() const { return m_bytesLoaded.load(std::memory_order_acquire); }

    // The bytes loaded so far, shared with the store rather than copied; they stay as they are
    // when the store is emptied or goes on loading.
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

    // Loader side. beginLoad empties the store and returns the load's ticket; append stores the
    // next bytes of that load. The bytes go in blocks of 16 counted from offset 0; only the
    // last append of a load may end inside a block, and later ones are refused, as are appends
    // of a load that a newer beginLoad replaced. Running out of memory stores nothing.
    std::uint64_t beginLoad();
    AppendResult append(std::uint64_t ticket, std::span<const std::uint8_t> data);
    // The load of `ticket` has ended before the bytes it was started for: what an inspection of
    // the bytes it did not reach says from now on (a text that lives as long as the program).
    void endShort(std::uint64_t ticket, std::string_view message);

private:
    static constexpr std::uint64_t kChunkBytes = HexBytes::kChunkBytes;

    bool appendLocked(std::span<const std::uint8_t> data);

    mutable std::shared_mutex m_lock;
    // Replaced, never changed, when a chunk is added: a snapshot keeps the list it was given.
    std::shared_ptr<const HexBytes::Chunks> m_chunks;
    // The last chunk of m_chunks while it is being filled, writable.
    std::shared_ptr<std::uint8_t[]> m_openChunk;
    std::uint64_t m_ticket = 0;
    bool m_sealed = false;
    std::string_view m_endMessage;
    std::atomic<std::uint64_t> m_bytesLoaded{0};
};

}  // namespace presentation
