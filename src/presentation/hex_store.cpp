#include "presentation/hex_store.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace presentation {
namespace {

constexpr std::uint64_t kBlockBytes = 16;
// Show all is handed out in pieces of this many lines, each formatted from the snapshot.
constexpr std::uint64_t kPieceLines = 4096;

}  // namespace

HexBytes HexStore::snapshot() const {
    std::shared_lock lock(m_lock);
    return HexBytes(m_chunks, m_bytesLoaded.load(std::memory_order_relaxed));
}

std::optional<std::string> HexStore::ShowTagHex(std::uint64_t begin, std::uint64_t end) const {
    // One snapshot decides both whether the tag is loaded and what its bytes are.
    const HexBytes loaded = snapshot();
    // `end` is the offset of the segment's last byte, not one past it: for [0, 15] a count of 15
    // still returns nothing, and 16 is enough.
    if (loaded.end() <= end) return std::nullopt;
    return loaded.tagText(begin, end);
}

HexStore::Inspection HexStore::inspect(std::uint64_t end) const {
    std::shared_lock lock(m_lock);
    Inspection inspection{HexBytes(m_chunks, m_bytesLoaded.load(std::memory_order_relaxed)), {}};
    if (inspection.bytes.end() <= end) {
        inspection.message = m_endMessage.empty() ? kFileLoadingMessage : m_endMessage;
    }
    return inspection;
}

std::string HexStore::FormatTagHex(std::uint64_t begin, std::uint64_t end) const {
    return snapshot().tagText(begin, end);
}

std::string HexStore::showAllText() const {
    const HexBytes loaded = snapshot();
    std::string text;
    text.reserve(loaded.end() * 3);
    // In pieces, so that the bytes are never copied out all at once beside their text.
    for (std::uint64_t line = 0; line < loaded.lineCount(); line += kPieceLines) {
        text += loaded.hexLines(line, kPieceLines);
    }
    return text;
}

bool HexStore::writeShowAllText(const std::function<void(std::string_view)>& sink) const {
    std::uint64_t ticket = 0;
    HexBytes loaded;
    {
        std::shared_lock lock(m_lock);
        ticket = m_ticket;
        loaded = HexBytes(m_chunks, m_bytesLoaded.load(std::memory_order_relaxed));
    }
    const std::uint64_t lines = loaded.lineCount();
    for (std::uint64_t line = 0; line < lines; line += kPieceLines) {
        {
            std::shared_lock lock(m_lock);
            if (m_ticket != ticket) return false;
        }
        sink(loaded.hexLines(line, kPieceLines));
    }
    return true;
}

std::uint64_t HexStore::lineCount() const {
    const std::uint64_t loaded = bytesLoaded();
    // Rounds up: 33 bytes give 2 full lines and 1 partial, so 3.
    return loaded / kBlockBytes + (loaded % kBlockBytes != 0 ? 1 : 0);
}

std::string HexStore::hexLines(std::uint64_t firstLine, std::uint64_t count) const {
    return snapshot().hexLines(firstLine, count);
}

std::vector<std::uint8_t> HexStore::bytes(std::uint64_t offset, std::uint64_t count) const {
    return snapshot().bytes(offset, count);
}

std::uint64_t HexStore::beginLoad() {
    std::shared_ptr<const HexBytes::Chunks> released;
    std::shared_ptr<std::uint8_t[]> open;
    std::uint64_t ticket = 0;
    {
        std::unique_lock lock(m_lock);
        ticket = ++m_ticket;
        released.swap(m_chunks);
        open.swap(m_openChunk);
        m_sealed = false;
        m_endMessage = {};
        m_bytesLoaded.store(0, std::memory_order_release);
    }
    // Unless a snapshot still holds them, the previous file's bytes are freed here, outside
    // the lock.
    return ticket;
}

HexStore::AppendResult HexStore::append(std::uint64_t ticket, std::span<const std::uint8_t> data) {
    std::unique_lock lock(m_lock);
    if (ticket != m_ticket || m_sealed) return AppendResult::Refused;
    if (!appendLocked(data)) return AppendResult::OutOfMemory;
    if (m_bytesLoaded.load(std::memory_order_relaxed) % kBlockBytes != 0) m_sealed = true;
    return AppendResult::Stored;
}

void HexStore::endShort(std::uint64_t ticket, std::string_view message) {
    std::unique_lock lock(m_lock);
    if (ticket == m_ticket) m_endMessage = message;
}

bool HexStore::appendLocked(std::span<const std::uint8_t> data) {
    const std::uint64_t loaded = m_bytesLoaded.load(std::memory_order_relaxed);
    const std::uint64_t end = loaded + data.size();
    const std::size_t chunksHeld = m_chunks ? m_chunks->size() : 0;
    const std::uint64_t chunksNeeded = end / kChunkBytes + (end % kChunkBytes != 0 ? 1 : 0);
    // Everything that can fail happens before a byte is stored or counted.
    std::vector<std::shared_ptr<std::uint8_t[]>> added;
    std::shared_ptr<const HexBytes::Chunks> chunks = m_chunks;
    try {
        if (chunksNeeded > chunksHeld) {
            auto grown = std::make_shared<HexBytes::Chunks>();
            grown->reserve(chunksNeeded);
            if (m_chunks) grown->assign(m_chunks->begin(), m_chunks->end());
            while (chunksHeld + added.size() < chunksNeeded) {
                added.push_back(std::make_shared_for_overwrite<std::uint8_t[]>(kChunkBytes));
                grown->push_back(added.back());
            }
            chunks = std::move(grown);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Bytes go at and after `loaded` only, which no snapshot reads.
    std::size_t done = 0;
    while (done < data.size()) {
        const std::uint64_t at = loaded + done;
        const std::uint64_t index = at / kChunkBytes;
        const std::uint64_t within = at % kChunkBytes;
        std::uint8_t* chunk =
            index < chunksHeld ? m_openChunk.get() : added[index - chunksHeld].get();
        const std::size_t take = static_cast<std::size_t>(
            std::min<std::uint64_t>(data.size() - done, kChunkBytes - within));
        std::memcpy(chunk + within, data.data() + done, take);
        done += take;
    }
    m_chunks = std::move(chunks);
    if (!added.empty()) m_openChunk = added.back();
    m_bytesLoaded.store(end, std::memory_order_release);
    return true;
}

}  // namespace presentation
