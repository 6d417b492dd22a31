#pragma once
// The file bytes the hex panel reads, held in chunks of 1 MiB within a fixed memory budget: a
// chunk is read from its file (pread) when it is first wanted and the least recently used ones
// are let go when the budget is full, so a file of any size costs at most the budget. Chunks
// are mapped and unmapped one by one (mmap), so memory that is let go goes back to the system
// rather than staying with the allocator.
//
// Thread-safe: one lock guards the chunk table and every copy out of a chunk, so a chunk is
// never reused while a reader copies from it. Files are read outside the lock.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "presentation/hex/file_reader.h"

namespace presentation {

// One opened file whose chunks a cache may hold, known by a number of its own.
struct CachedFile {
    std::uint64_t id = 0;
    FileReader reader;
};

class ChunkCache {
public:
    static constexpr std::uint64_t kChunkBytes = std::uint64_t{1} << 20;
    static constexpr std::uint64_t kDefaultBudget = std::uint64_t{256} << 20;

    // The budget is rounded up to whole chunks, one at least.
    explicit ChunkCache(std::uint64_t budgetBytes = kDefaultBudget);
    ~ChunkCache();
    ChunkCache(const ChunkCache&) = delete;
    ChunkCache& operator=(const ChunkCache&) = delete;

    void setBudget(std::uint64_t budgetBytes);
    std::uint64_t budget() const;
    // Memory held in chunks now (cached ones and the few kept for reuse).
    std::uint64_t heldBytes() const;

    struct Read {
        std::size_t count = 0;  // bytes that exist from the offset on, up to the length asked
        int error = 0;          // errno when reading failed (ENOMEM: no memory for a chunk)
    };
    // Copies the bytes of `file` from `offset` into `out`, from the cache or read into it. A
    // count short of out.size() without an error means the file now ends there.
    Read read(const CachedFile& file, std::uint64_t offset, std::span<std::uint8_t> out);
    // The same without a copy: makes sure the chunks of [offset, offset + count) are cached.
    Read fetch(const CachedFile& file, std::uint64_t offset, std::uint64_t count);

    // Lets go of every chunk of the files other than `keepId`.
    void dropAllBut(std::uint64_t keepId);

private:
    struct Unmap {
        void operator()(std::uint8_t* data) const;
    };
    using Memory = std::unique_ptr<std::uint8_t, Unmap>;
    struct Key {
        std::uint64_t file;
        std::uint64_t index;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return std::hash<std::uint64_t>()(key.index * 0x9E3779B97F4A7C15u ^ key.file);
        }
    };
    struct Entry {
        Key key;
        Memory memory;
        std::size_t size;  // bytes of the chunk that the file held when it was read
    };
    using Lru = std::list<Entry>;  // most recently used first

    Read access(const CachedFile& file, std::uint64_t offset, std::uint64_t count,
                std::uint8_t* out);
    Memory takeMemoryLocked();
    void evictLocked(std::vector<Memory>& released);
    void keepForReuseLocked(Memory memory, std::vector<Memory>& released);

    mutable std::mutex m_lock;
    std::uint64_t m_budgetChunks;
    Lru m_lru;
    std::unordered_map<Key, Lru::iterator, KeyHash> m_entries;
    // Chunks let go of and not yet unmapped, for the next read to fill (a loader passing a file
    // larger than the budget reuses them instead of mapping a new one for every chunk).
    std::vector<Memory> m_spare;
};

}  // namespace presentation
