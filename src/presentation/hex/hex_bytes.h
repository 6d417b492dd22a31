#pragma once
// Loaded bytes of the analysed file as one moment of the hex store saw them: the offsets the
// loader had passed, read on demand through the store's chunk cache. A HexBytes holds the file
// it came from open, so it is cheap to pass around and stays valid after the store has moved on
// to the next load; it is read from any thread. A read comes up short when the file no longer
// holds the bytes (cut after the analysis): what it shows is then what is still there.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "presentation/hex/chunk_cache.h"

namespace presentation {

class HexBytes {
public:
    static constexpr std::uint64_t kChunkBytes = ChunkCache::kChunkBytes;

    // No bytes.
    HexBytes() = default;
    // The offsets [0, size) of `file`, read through `cache`.
    HexBytes(std::shared_ptr<ChunkCache> cache, std::shared_ptr<const CachedFile> file,
             std::uint64_t size);

    // The file offsets held are [first(), end()); a snapshot of the store starts at 0.
    std::uint64_t first() const { return m_first; }
    std::uint64_t end() const { return m_end; }
    bool empty() const { return m_first == m_end; }

    // The same bytes at the same offsets, cut to [first, last].
    HexBytes slice(std::uint64_t first, std::uint64_t last) const;

    // Copies the held bytes from `offset` into `out`, cut to what is held; returns how many,
    // fewer also when the file now ends earlier or cannot be read.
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
    std::shared_ptr<ChunkCache> m_cache;
    std::shared_ptr<const CachedFile> m_file;
    std::uint64_t m_first = 0;
    std::uint64_t m_end = 0;
};

}  // namespace presentation
