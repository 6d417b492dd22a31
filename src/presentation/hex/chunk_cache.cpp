#include "presentation/hex/chunk_cache.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace presentation {
namespace {

// Chunks kept mapped for reuse beyond the budget; more are unmapped.
constexpr std::size_t kSpareChunks = 2;

std::uint64_t ChunksFor(std::uint64_t budgetBytes) {
    const std::uint64_t chunks = budgetBytes / ChunkCache::kChunkBytes +
                                 (budgetBytes % ChunkCache::kChunkBytes != 0 ? 1 : 0);
    return std::max<std::uint64_t>(chunks, 1);
}

}  // namespace

void ChunkCache::Unmap::operator()(std::uint8_t* data) const {
    ::munmap(data, kChunkBytes);
}

ChunkCache::ChunkCache(std::uint64_t budgetBytes) : m_budgetChunks(ChunksFor(budgetBytes)) {}

ChunkCache::~ChunkCache() = default;

void ChunkCache::setBudget(std::uint64_t budgetBytes) {
    std::vector<Memory> released;
    std::lock_guard guard(m_lock);
    m_budgetChunks = ChunksFor(budgetBytes);
    evictLocked(released);
}

std::uint64_t ChunkCache::budget() const {
    std::lock_guard guard(m_lock);
    return m_budgetChunks * kChunkBytes;
}

std::uint64_t ChunkCache::heldBytes() const {
    std::lock_guard guard(m_lock);
    return (m_lru.size() + m_spare.size()) * kChunkBytes;
}

ChunkCache::Read ChunkCache::read(const CachedFile& file, std::uint64_t offset,
                                  std::span<std::uint8_t> out) {
    return access(file, offset, out.size(), out.data());
}

ChunkCache::Read ChunkCache::fetch(const CachedFile& file, std::uint64_t offset,
                                   std::uint64_t count) {
    return access(file, offset, count, nullptr);
}

ChunkCache::Read ChunkCache::access(const CachedFile& file, std::uint64_t offset,
                                    std::uint64_t count, std::uint8_t* out) {
    Read result;
    while (result.count < count) {
        const std::uint64_t at = offset + result.count;
        const Key key{file.id, at / kChunkBytes};
        const std::size_t within = static_cast<std::size_t>(at % kChunkBytes);
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(count - result.count, kChunkBytes - within));
        // Unmapped after the lock is let go.
        std::vector<Memory> released;
        Memory memory;
        {
            std::lock_guard guard(m_lock);
            const auto found = m_entries.find(key);
            // A chunk cut short by the end of its file is read again for bytes beyond that end:
            // the file may have grown since.
            if (found != m_entries.end() && found->second->size >= within + want) {
                m_lru.splice(m_lru.begin(), m_lru, found->second);
                if (out)
                    std::memcpy(out + result.count, found->second->memory.get() + within, want);
                result.count += want;
                continue;
            }
            memory = takeMemoryLocked();
        }
        if (!memory) {
            void* mapped = ::mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapped != MAP_FAILED) memory.reset(static_cast<std::uint8_t*>(mapped));
        }
        if (!memory) {
            // Out of memory: the least recently used chunk makes room, if there is one.
            std::lock_guard guard(m_lock);
            if (m_lru.empty()) {
                result.error = ENOMEM;
                return result;
            }
            memory = std::move(m_lru.back().memory);
            m_entries.erase(m_lru.back().key);
            m_lru.pop_back();
        }

        const FileReader::Read got =
            file.reader.readAt(key.index * kChunkBytes, std::span(memory.get(), kChunkBytes));
        const std::size_t available = got.count > within ? std::min(want, got.count - within) : 0;
        // The chunk is not shared yet: the copy needs no lock.
        if (out && available > 0) std::memcpy(out + result.count, memory.get() + within, available);
        {
            std::lock_guard guard(m_lock);
            if (got.error != 0 || got.count == 0) {
                keepForReuseLocked(std::move(memory), released);
            } else if (const auto found = m_entries.find(key); found != m_entries.end()) {
                // Another reader read the same chunk meanwhile: the longer one stays.
                if (got.count > found->second->size) {
                    std::swap(found->second->memory, memory);
                    found->second->size = got.count;
                }
                m_lru.splice(m_lru.begin(), m_lru, found->second);
                keepForReuseLocked(std::move(memory), released);
            } else {
                m_lru.push_front(Entry{key, std::move(memory), got.count});
                m_entries.emplace(key, m_lru.begin());
                evictLocked(released);
            }
        }
        result.count += available;
        if (got.error != 0) {
            result.error = got.error;
            return result;
        }
        if (available < want) return result;
    }
    return result;
}

ChunkCache::Memory ChunkCache::takeMemoryLocked() {
    if (m_spare.empty()) return {};
    Memory memory = std::move(m_spare.back());
    m_spare.pop_back();
    return memory;
}

void ChunkCache::evictLocked(std::vector<Memory>& released) {
    while (m_lru.size() > m_budgetChunks) {
        keepForReuseLocked(std::move(m_lru.back().memory), released);
        m_entries.erase(m_lru.back().key);
        m_lru.pop_back();
    }
}

void ChunkCache::keepForReuseLocked(Memory memory, std::vector<Memory>& released) {
    if (!memory) return;
    if (m_spare.size() < kSpareChunks) {
        m_spare.push_back(std::move(memory));
    } else {
        released.push_back(std::move(memory));
    }
}

void ChunkCache::dropAllBut(std::uint64_t keepId) {
    std::vector<Memory> released;
    std::lock_guard guard(m_lock);
    for (auto entry = m_lru.begin(); entry != m_lru.end();) {
        if (entry->key.file == keepId) {
            ++entry;
            continue;
        }
        released.push_back(std::move(entry->memory));
        m_entries.erase(entry->key);
        entry = m_lru.erase(entry);
    }
    for (Memory& memory : m_spare) released.push_back(std::move(memory));
    m_spare.clear();
}

}  // namespace presentation
