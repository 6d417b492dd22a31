#include "presentation/hex_bytes.h"

#include <algorithm>
#include <cstring>

#include "presentation/hex_format.h"

namespace presentation {
namespace {

constexpr std::uint64_t kBlockBytes = 16;

}  // namespace

HexBytes::HexBytes(std::shared_ptr<const Chunks> chunks, std::uint64_t size)
    : m_chunks(std::move(chunks)), m_end(size) {}

HexBytes HexBytes::slice(std::uint64_t first, std::uint64_t last) const {
    HexBytes part;
    first = std::max(first, m_first);
    if (first > last || first >= m_end) return part;
    last = std::min(last, m_end - 1);
    const std::uint64_t firstChunk = first / kChunkBytes;
    const std::uint64_t lastChunk = last / kChunkBytes;
    auto chunks = std::make_shared<Chunks>(m_chunks->begin() + (firstChunk - m_firstChunk),
                                           m_chunks->begin() + (lastChunk - m_firstChunk + 1));
    part.m_chunks = std::move(chunks);
    part.m_firstChunk = firstChunk;
    part.m_first = first;
    part.m_end = last + 1;
    return part;
}

std::size_t HexBytes::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset < m_first || offset >= m_end) return 0;
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), m_end - offset));
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        const std::uint64_t within = at % kChunkBytes;
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(count - done, kChunkBytes - within));
        const Chunk& chunk = (*m_chunks)[at / kChunkBytes - m_firstChunk];
        std::memcpy(out.data() + done, chunk.get() + within, take);
        done += take;
    }
    return count;
}

std::vector<std::uint8_t> HexBytes::bytes(std::uint64_t offset, std::uint64_t count) const {
    if (offset < m_first || offset >= m_end) return {};
    std::vector<std::uint8_t> data(std::min(count, m_end - offset));
    read(offset, data);
    return data;
}

std::string HexBytes::tagText(std::uint64_t first, std::uint64_t last) const {
    first = std::max(first, m_first);
    if (first > last || first >= m_end) return {};
    const std::vector<std::uint8_t> data = bytes(first, std::min(last, m_end - 1) - first + 1);
    std::string text;
    AppendTagBytes(text, data);
    return text;
}

std::string HexBytes::hexLines(std::uint64_t firstLine, std::uint64_t count) const {
    if (firstLine >= lineCount()) return {};
    const std::uint64_t offset = firstLine * kBlockBytes;
    const std::uint64_t available = m_end - offset;
    // Dividing avoids an overflow of count * 16 for a huge count. With 40 bytes available, a count
    // of 2 wants 32 and a count of 3 wants all 40.
    const std::uint64_t wanted = count > available / kBlockBytes ? available : count * kBlockBytes;
    const std::vector<std::uint8_t> data = bytes(offset, wanted);
    std::string text;
    AppendHexLines(text, data);
    return text;
}

std::uint64_t HexBytes::lineCount() const {
    return m_end / kBlockBytes + (m_end % kBlockBytes != 0 ? 1 : 0);
}

}  // namespace presentation
