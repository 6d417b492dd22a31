#include "presentation/hex_store.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "presentation/hex_format.h"

namespace presentation {
namespace {

constexpr std::uint64_t kBlockBytes = 16;
// Show all is handed out in pieces of this many bytes; each piece is copied under the lock and
// formatted after it, so the loader never waits for the formatting.
constexpr std::uint64_t kPieceBytes = 4096 * kBlockBytes;

}  // namespace

std::optional<std::string> HexStore::ShowTagHex(std::uint64_t begin, std::uint64_t end) const {
    std::vector<std::uint8_t> data;
    {
        std::shared_lock lock(m_lock);
        if (m_bytesLoaded.load(std::memory_order_relaxed) <= end) return std::nullopt;
        if (begin > end) return std::string();
        data.resize(end - begin + 1);
        copyLocked(begin, data);
    }
    std::string text;
    AppendTagBytes(text, data);
    return text;
}

std::string HexStore::FormatTagHex(std::uint64_t begin, std::uint64_t end) const {
    std::vector<std::uint8_t> data;
    {
        std::shared_lock lock(m_lock);
        const std::uint64_t loaded = m_bytesLoaded.load(std::memory_order_relaxed);
        if (begin > end || begin >= loaded) return {};
        const std::uint64_t last = std::min(end, loaded - 1);
        data.resize(last - begin + 1);
        copyLocked(begin, data);
    }
    std::string text;
    AppendTagBytes(text, data);
    return text;
}

std::string HexStore::showAllText() const {
    std::string text;
    std::shared_lock lock(m_lock);
    const std::uint64_t loaded = m_bytesLoaded.load(std::memory_order_relaxed);
    text.reserve(loaded * 3);
    // Chunks hold whole blocks, so each one's lines are lines of the file.
    for (std::uint64_t offset = 0; offset < loaded; offset += kChunkBytes) {
        const std::uint64_t take = std::min(kChunkBytes, loaded - offset);
        AppendHexLines(text, std::span(m_chunks[offset / kChunkBytes].get(), take));
    }
    return text;
}

bool HexStore::writeShowAllText(const std::function<void(std::string_view)>& sink) const {
    std::uint64_t ticket = 0;
    std::uint64_t total = 0;
    {
        std::shared_lock lock(m_lock);
        ticket = m_ticket;
        total = m_bytesLoaded.load(std::memory_order_relaxed);
    }
    std::vector<std::uint8_t> data;
    std::string text;
    for (std::uint64_t offset = 0; offset < total; offset += data.size()) {
        {
            std::shared_lock lock(m_lock);
            if (m_ticket != ticket) return false;
            data.resize(std::min(kPieceBytes, total - offset));
            copyLocked(offset, data);
        }
        text.clear();
        AppendHexLines(text, data);
        sink(text);
    }
    return true;
}

std::uint64_t HexStore::lineCount() const {
    const std::uint64_t loaded = bytesLoaded();
    return loaded / kBlockBytes + (loaded % kBlockBytes != 0 ? 1 : 0);
}

std::string HexStore::hexLines(std::uint64_t firstLine, std::uint64_t count) const {
    std::vector<std::uint8_t> data;
    {
        std::shared_lock lock(m_lock);
        const std::uint64_t loaded = m_bytesLoaded.load(std::memory_order_relaxed);
        if (firstLine >= loaded / kBlockBytes + 1) return {};
        const std::uint64_t offset = firstLine * kBlockBytes;
        if (offset >= loaded) return {};
        const std::uint64_t available = loaded - offset;
        const std::uint64_t wanted =
            count > available / kBlockBytes ? available : count * kBlockBytes;
        data.resize(wanted);
        copyLocked(offset, data);
    }
    std::string text;
    AppendHexLines(text, data);
    return text;
}

std::vector<std::uint8_t> HexStore::bytes(std::uint64_t offset, std::uint64_t count) const {
    std::shared_lock lock(m_lock);
    const std::uint64_t loaded = m_bytesLoaded.load(std::memory_order_relaxed);
    if (offset >= loaded) return {};
    std::vector<std::uint8_t> data(std::min(count, loaded - offset));
    copyLocked(offset, data);
    return data;
}

std::uint64_t HexStore::beginLoad() {
    std::vector<Chunk> released;
    std::uint64_t ticket = 0;
    {
        std::unique_lock lock(m_lock);
        ticket = ++m_ticket;
        released.swap(m_chunks);
        m_sealed = false;
        m_bytesLoaded.store(0, std::memory_order_release);
    }
    return ticket;  // the previous file's bytes are freed here, outside the lock
}

HexStore::AppendResult HexStore::append(std::uint64_t ticket, std::span<const std::uint8_t> data) {
    std::unique_lock lock(m_lock);
    if (ticket != m_ticket || m_sealed) return AppendResult::Refused;
    if (!appendLocked(data)) return AppendResult::OutOfMemory;
    if (m_bytesLoaded.load(std::memory_order_relaxed) % kBlockBytes != 0) m_sealed = true;
    return AppendResult::Stored;
}

void HexStore::copyLocked(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = offset + done;
        const std::uint64_t within = at % kChunkBytes;
        const std::size_t take = static_cast<std::size_t>(
            std::min<std::uint64_t>(out.size() - done, kChunkBytes - within));
        std::memcpy(out.data() + done, m_chunks[at / kChunkBytes].get() + within, take);
        done += take;
    }
}

bool HexStore::appendLocked(std::span<const std::uint8_t> data) {
    const std::uint64_t loaded = m_bytesLoaded.load(std::memory_order_relaxed);
    const std::uint64_t end = loaded + data.size();
    const std::uint64_t chunksNeeded = end / kChunkBytes + (end % kChunkBytes != 0 ? 1 : 0);
    // Everything that can fail happens before a byte is counted: a chunk allocated for a block
    // that then cannot be stored is only spare room.
    try {
        if (m_chunks.capacity() < chunksNeeded) {
            m_chunks.reserve(std::max<std::uint64_t>(chunksNeeded, 2 * m_chunks.capacity()));
        }
        while (m_chunks.size() < chunksNeeded) {
            m_chunks.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kChunkBytes));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t done = 0;
    while (done < data.size()) {
        const std::uint64_t at = loaded + done;
        const std::uint64_t within = at % kChunkBytes;
        const std::size_t take = static_cast<std::size_t>(
            std::min<std::uint64_t>(data.size() - done, kChunkBytes - within));
        std::memcpy(m_chunks[at / kChunkBytes].get() + within, data.data() + done, take);
        done += take;
    }
    m_bytesLoaded.store(end, std::memory_order_release);
    return true;
}

}  // namespace presentation
