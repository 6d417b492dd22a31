#pragma once
// Where the last complete FLV tag of a stream ends, followed piece by piece as the bytes arrive
// (an HTTP-FLV body, in whatever pieces the server sends): a recording stopped between two
// pieces is cut there, so that it holds whole tags only.
//
//   capture::TagBoundary boundary;
//   boundary.Feed(piece, size);       // every byte of the stream, in order
//   boundary.completeEnd();           // 0 until the header is in; then the end of the last tag

#include <cstddef>
#include <cstdint>

#include "engine/flv_format.h"

namespace capture {

class TagBoundary {
public:
    void Feed(const char* data, std::size_t size);
    // The offset just past the last complete tag (its PreviousTagSize included), or past the
    // file header and PreviousTagSize0 before the first; 0 while those are not all there.
    std::uint64_t completeEnd() const { return m_completeEnd; }

private:
    std::uint64_t m_received = 0;
    std::uint64_t m_completeEnd = 0;
    // The tag being received: its first byte's offset, its header so far, and its end once
    // the header gave its DataSize (0 before).
    std::uint64_t m_tagBegin = 0;
    std::uint8_t m_header[engine::flv::kTagHeaderSize] = {};
    std::size_t m_headerBytes = 0;
    std::uint64_t m_tagEnd = 0;
};

}  // namespace capture
