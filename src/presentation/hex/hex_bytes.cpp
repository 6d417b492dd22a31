#include "presentation/hex/hex_bytes.h"

#include <algorithm>

#include "presentation/hex/hex_format.h"

namespace presentation {
namespace {

constexpr std::uint64_t kBlockBytes = 16;

}  // namespace

HexBytes::HexBytes(std::shared_ptr<ChunkCache> cache, std::shared_ptr<const CachedFile> file,
                   std::uint64_t size)
    : m_cache(std::move(cache)), m_file(std::move(file)), m_end(m_file ? size : 0) {}

HexBytes HexBytes::slice(std::uint64_t first, std::uint64_t last) const {
    HexBytes part;
    first = std::max(first, m_first);
    if (first > last || first >= m_end) return part;
    last = std::min(last, m_end - 1);
    part.m_cache = m_cache;
    part.m_file = m_file;
    part.m_first = first;
    part.m_end = last + 1;
    return part;
}

std::size_t HexBytes::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset < m_first || offset >= m_end) return 0;
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), m_end - offset));
    return m_cache->read(*m_file, offset, out.first(count)).count;
}

std::vector<std::uint8_t> HexBytes::bytes(std::uint64_t offset, std::uint64_t count) const {
    if (offset < m_first || offset >= m_end) return {};
    std::vector<std::uint8_t> data(std::min(count, m_end - offset));
    data.resize(read(offset, data));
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
