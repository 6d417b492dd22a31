#pragma once
// The writer beside ByteReader: big-endian fields appended to a byte vector, for the bytes the
// repair writes (file headers, tag headers, PreviousTagSizes, AMF0 bodies).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    void u8(std::uint8_t value) { m_out.push_back(value); }
    // An unsigned big-endian number of `width` bytes, 1 to 8; higher bits of `value` are dropped.
    void uintBE(unsigned width, std::uint64_t value) {
        for (unsigned i = width; i-- > 0;)
            m_out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void u16(std::uint64_t value) { uintBE(2, value); }
    void u24(std::uint64_t value) { uintBE(3, value); }
    void u32(std::uint64_t value) { uintBE(4, value); }
    void bytes(const void* data, std::size_t size) {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        m_out.insert(m_out.end(), begin, begin + size);
    }

private:
    std::vector<std::uint8_t>& m_out;
};

}  // namespace engine
