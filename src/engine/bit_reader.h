#pragma once
// The one bit reader of the engine, for the codec headers that are bit fields (H.264 and HEVC
// parameter sets, AV1 sequence headers, VP9 frame headers). A read past the end sets `failed`
// and yields 0, so a cut header ends in one test at the end rather than one per field.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class BitReader {
public:
    // Reads its own copy of the bytes (a NAL unit's payload made for it).
    explicit BitReader(std::vector<std::uint8_t> bytes)
        : m_owned(std::move(bytes)), m_data(m_owned.data()), m_size(m_owned.size()) {}
    // Reads bytes that stay in place while it does: a reader per slice header copies nothing.
    BitReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    // A copy would read its original's bytes; a move takes the owned buffer along, and a
    // vector's buffer stays where it is when it moves.
    BitReader(const BitReader&) = delete;
    BitReader& operator=(const BitReader&) = delete;
    BitReader(BitReader&&) = default;
    BitReader& operator=(BitReader&&) = default;

    std::uint32_t bit() {
        if (m_pos >= m_size * 8) {
            failed = true;
            return 0;
        }
        const std::uint32_t value = (m_data[m_pos / 8] >> (7 - m_pos % 8)) & 1;
        ++m_pos;
        return value;
    }
    // Up to 32 bits, the first read the highest.
    std::uint32_t bits(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 1) | bit();
        return value;
    }
    void skip(std::size_t count) {
        if (count > m_size * 8 - m_pos) {
            failed = true;
            m_pos = m_size * 8;
            return;
        }
        m_pos += count;
    }
    // ue(v) of H.264 and HEVC, uvlc() of AV1: leading zeros, a one, as many bits again. More
    // than 31 zeros is no valid value.
    std::uint32_t ue() {
        int zeros = 0;
        while (bit() == 0 && !failed) {
            if (++zeros > 31) {
                failed = true;
                return 0;
            }
        }
        return zeros == 0 ? 0 : (std::uint32_t{1} << zeros) - 1 + bits(zeros);
    }
    // Bits read so far (or skipped), from the first bit of the buffer.
    std::size_t position() const { return m_pos; }
    std::size_t size() const { return m_size * 8; }

    std::int32_t se() {
        const std::uint32_t k = ue();
        return (k & 1) != 0 ? static_cast<std::int32_t>((k + 1) / 2)
                            : -static_cast<std::int32_t>(k / 2);
    }

    bool failed = false;

private:
    std::vector<std::uint8_t> m_owned;
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The payload of an H.264 or HEVC NAL unit: the emulation prevention byte 03 after two zero
// bytes is not part of it.
std::vector<std::uint8_t> NalPayload(const std::uint8_t* data, std::size_t size);
// The first bytes of that payload, at most `capacity` of them, into `out`; returns how many. For
// the fields at a NAL unit's start, which need not copy the whole unit.
std::size_t NalPayloadPrefix(const std::uint8_t* data, std::size_t size, std::uint8_t* out,
                             std::size_t capacity);
// The same, and for each payload byte its index in `data`, so a field of the payload can be
// shown on the bytes it came from.
std::vector<std::uint8_t> NalPayload(const std::uint8_t* data, std::size_t size,
                                     std::vector<std::size_t>& sourceIndex);

}  // namespace engine
