#pragma once
// The bytes of the analysed file as far as the hex loader has read them, kept once (about one
// byte of memory per file byte) and turned into the hex panel's texts only when asked.
//
// One writer (the loader of the latest Start) and any number of readers. Every change happens
// under the exclusive side of one lock, every copy under its shared side; bytesLoaded is also
// atomic so that it can be polled without the lock. A block is stored before bytesLoaded moves
// past it, so bytes below bytesLoaded are always those of the current load.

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

    // What an inspection of the segment [begin, end] shows: its text once its last byte is
    // loaded (bytesLoaded > end), otherwise nothing, and the caller shows kFileLoadingMessage.
    std::optional<std::string> ShowTagHex(std::uint64_t begin, std::uint64_t end) const;

    // The segment [begin, end] laid out as an inspection shows it, cut to what is loaded.
    std::string FormatTagHex(std::uint64_t begin, std::uint64_t end) const;

    // The text of Show all: every loaded 16-byte block as one line. Made under the lock in one
    // go (3 characters per byte); a view of a large file paints from hexLines instead.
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

private:
    using Chunk = std::unique_ptr<std::uint8_t[]>;
    static constexpr std::uint64_t kChunkBytes = std::uint64_t{1} << 20;

    void copyLocked(std::uint64_t offset, std::span<std::uint8_t> out) const;
    bool appendLocked(std::span<const std::uint8_t> data);

    mutable std::shared_mutex m_lock;
    std::vector<Chunk> m_chunks;
    std::uint64_t m_ticket = 0;
    bool m_sealed = false;
    std::atomic<std::uint64_t> m_bytesLoaded{0};
};

}  // namespace presentation
