#pragma once
// Loaded bytes of the analysed file as one moment of the hex store saw them. A HexBytes shares
// the store's chunks instead of copying them, so it is cheap to pass around and stays valid
// (and unchanged) after the store has been emptied and refilled by the next load. Bytes below
// its end are never written again, so it is read without any lock from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace presentation {

class HexBytes {
public:
    using Chunk = std::shared_ptr<const std::uint8_t[]>;
    using Chunks = std::vector<Chunk>;
    static constexpr std::uint64_t kChunkBytes = std::uint64_t{1} << 20;

    // No bytes.
    HexBytes() = default;
    // The file offsets [0, size) held by `chunks`, chunk k holding [k, k + 1) × kChunkBytes.
    HexBytes(std::shared_ptr<const Chunks> chunks, std::uint64_t size);

    // The file offsets held are [first(), end()); a snapshot of the store starts at 0.
    std::uint64_t first() const { return m_first; }
    std::uint64_t end() const { return m_end; }
    bool empty() const { return m_first == m_end; }

    // The same bytes at the same offsets, holding on only to the chunks of [first, last] (cut
    // to what is held), so that a view of one tag does not keep a whole old file in memory.
    HexBytes slice(std::uint64_t first, std::uint64_t last) const;

    // Copies the held bytes from `offset` into `out`, cut to what is held; returns how many.
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out) const;
    std::vector<std::uint8_t> bytes(std::uint64_t offset, std::uint64_t count) const;

    // The inspection text of [first, last] (AppendTagBytes), cut to what is held.
    std::string tagText(std::uint64_t first, std::uint64_t last) const;
    // Show all's lines: the 16-byte blocks of the file from block `firstLine` on
    // (AppendHexLines), at most `count` of them, cut to what is held.
    std::string hexLines(std::uint64_t firstLine, std::uint64_t count) const;
    // Number of Show all lines of a snapshot (the last one may be short).
    std::uint64_t lineCount() const;

private:
    std::shared_ptr<const Chunks> m_chunks;
    std::uint64_t m_firstChunk = 0;  // the file chunk that (*m_chunks)[0] holds
    std::uint64_t m_first = 0;
    std::uint64_t m_end = 0;
};

}  // namespace presentation
