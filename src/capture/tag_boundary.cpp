#include "capture/tag_boundary.h"

#include <algorithm>

#include "engine/flv_format.h"

namespace capture {

namespace {

using engine::flv::kPreviousTagSizeSize;
using engine::flv::kTagHeaderSize;

// The file header and PreviousTagSize0; the header's DataOffset is never used to seek, as the
// analysis never does.
constexpr std::uint64_t kHeaderEnd = engine::flv::kFileHeaderSize + kPreviousTagSizeSize;

}  // namespace

void TagBoundary::Feed(const char* data, std::size_t size) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
    const std::uint64_t end = m_received + size;
    if (m_received < kHeaderEnd && end >= kHeaderEnd) {
        m_completeEnd = kHeaderEnd;
        m_tagBegin = kHeaderEnd;
    }
    while (m_completeEnd > 0) {
        if (m_tagEnd == 0) {
            // The tag header's bytes within this piece, from where they stand so far.
            const std::uint64_t from = m_tagBegin + m_headerBytes;
            if (from >= end) break;
            const std::size_t take = static_cast<std::size_t>(
                std::min<std::uint64_t>(kTagHeaderSize - m_headerBytes, end - from));
            const std::uint8_t* at = bytes + (from - m_received);
            std::copy(at, at + take, m_header + m_headerBytes);
            m_headerBytes += take;
            if (m_headerBytes < kTagHeaderSize) break;
            const std::uint64_t dataSize =
                std::uint64_t{m_header[1]} << 16 | std::uint64_t{m_header[2]} << 8 | m_header[3];
            m_tagEnd = m_tagBegin + kTagHeaderSize + dataSize + kPreviousTagSizeSize;
        }
        if (m_tagEnd > end) break;
        m_completeEnd = m_tagEnd;
        m_tagBegin = m_tagEnd;
        m_headerBytes = 0;
        m_tagEnd = 0;
    }
    m_received = end;
}

}  // namespace capture
