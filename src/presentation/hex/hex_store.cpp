#include "presentation/hex/hex_store.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

namespace presentation {
namespace {

constexpr std::uint64_t kBlockBytes = 16;
// Show all is handed out in pieces of this many lines, each formatted from the snapshot.
constexpr std::uint64_t kPieceLines = 4096;

}  // namespace

HexStore::HexStore(std::uint64_t cacheBudget)
    : m_cache(std::make_shared<ChunkCache>(cacheBudget)) {}

HexBytes HexStore::snapshot() const {
    std::shared_lock lock(m_lock);
    return HexBytes(m_cache, m_file, m_bytesLoaded.load(std::memory_order_relaxed));
}

std::optional<std::string> HexStore::ShowTagHex(std::uint64_t begin, std::uint64_t end) const {
    // One snapshot decides both whether the tag is loaded and what its bytes are.
    const HexBytes loaded = snapshot();
    if (loaded.end() <= end) return std::nullopt;
    return loaded.tagText(begin, end);
}

HexStore::Inspection HexStore::inspect(std::uint64_t end) const {
    std::shared_lock lock(m_lock);
    Inspection inspection{HexBytes(m_cache, m_file, m_bytesLoaded.load(std::memory_order_relaxed)),
                          {}};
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
        loaded = HexBytes(m_cache, m_file, m_bytesLoaded.load(std::memory_order_relaxed));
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
    return loaded / kBlockBytes + (loaded % kBlockBytes != 0 ? 1 : 0);
}

std::string HexStore::hexLines(std::uint64_t firstLine, std::uint64_t count) const {
    return snapshot().hexLines(firstLine, count);
}

std::vector<std::uint8_t> HexStore::bytes(std::uint64_t offset, std::uint64_t count) const {
    return snapshot().bytes(offset, count);
}

std::uint64_t HexStore::beginLoad(FileReader file) {
    std::shared_ptr<const CachedFile> released;
    std::uint64_t ticket = 0;
    {
        std::unique_lock lock(m_lock);
        ticket = ++m_ticket;
        released = std::move(m_file);
        if (file.isOpen())
            m_file = std::make_shared<const CachedFile>(CachedFile{ticket, std::move(file)});
        m_endMessage = {};
        m_bytesLoaded.store(0, std::memory_order_release);
    }
    // The previous file's chunks go back to the system here, outside the lock; a snapshot that
    // still holds that file reads them again when it needs them.
    m_cache->dropAllBut(ticket);
    return ticket;
}

HexStore::AdvanceResult HexStore::advance(std::uint64_t ticket, std::uint64_t upTo) {
    std::shared_ptr<const CachedFile> file;
    std::uint64_t from = 0;
    {
        std::shared_lock lock(m_lock);
        if (ticket != m_ticket || !m_file) return AdvanceResult::Refused;
        file = m_file;
        from = m_bytesLoaded.load(std::memory_order_relaxed);
    }
    const ChunkCache::Read read =
        upTo > from ? m_cache->fetch(*file, from, upTo - from) : ChunkCache::Read{};
    {
        std::unique_lock lock(m_lock);
        if (ticket != m_ticket) return AdvanceResult::Refused;
        m_endMessage = {};
        m_bytesLoaded.store(from + read.count, std::memory_order_release);
    }
    if (read.error == ENOMEM) return AdvanceResult::OutOfMemory;
    if (read.error != 0) return AdvanceResult::ReadFailed;
    if (upTo > from && read.count < upTo - from) return AdvanceResult::FileEnded;
    return AdvanceResult::Advanced;
}

std::uint64_t HexStore::currentLoad() const {
    std::shared_lock lock(m_lock);
    return m_ticket;
}

void HexStore::endShort(std::uint64_t ticket, std::string_view message) {
    std::unique_lock lock(m_lock);
    if (ticket == m_ticket) m_endMessage = message;
}

}  // namespace presentation
