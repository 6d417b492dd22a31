#pragma once
// The one reader of big-endian fields in the engine. It walks a buffer with an explicit end; a
// read that would pass the end fails (returns false) and leaves the position where it was.

#include <cstddef>
#include <cstdint>

namespace engine {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos == m_size; }
    const std::uint8_t* current() const { return m_data + m_pos; }

    bool u8(std::uint8_t& value) {
        if (remaining() < 1) return false;
        value = m_data[m_pos++];
        return true;
    }

    // An unsigned big-endian number of `width` bytes, 1 to 4.
    bool uintBE(unsigned width, std::uint32_t& value) {
        if (width == 0 || width > 4 || remaining() < width) return false;
        std::uint32_t v = 0;
        for (unsigned i = 0; i < width; ++i) v = (v << 8) | m_data[m_pos + i];
        m_pos += width;
        value = v;
        return true;
    }
    bool u16(std::uint32_t& value) { return uintBE(2, value); }
    bool u24(std::uint32_t& value) { return uintBE(3, value); }
    bool u32(std::uint32_t& value) { return uintBE(4, value); }

    // Hands out the next `count` bytes in place.
    bool bytes(std::size_t count, const std::uint8_t*& out) {
        if (remaining() < count) return false;
        out = m_data + m_pos;
        m_pos += count;
        return true;
    }

    bool skip(std::size_t count) {
        if (remaining() < count) return false;
        m_pos += count;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// leb128() of the AV1 bitstream (section 4.10.5): at most eight bytes of seven bits each, the
// lowest first. False when the bytes end inside it or it runs longer.
inline bool Leb128(ByteReader& reader, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint8_t byte = 0;
        if (!reader.u8(byte)) return false;
        value |= std::uint64_t{byte & 0x7Fu} << (7 * i);
        if ((byte & 0x80) == 0) return true;
    }
    return false;
}

// Fixed-position reads of a buffer whose size the caller has already checked.
inline std::uint32_t ReadBE24(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}
inline std::uint32_t ReadBE32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | ReadBE24(p + 1);
}

}  // namespace engine
