/*
 * Copies a NAL unit without its emulation prevention bytes: 00 00 03 01 becomes 00 00 01, and
 * dropping the 03 restarts the zero count.
 */
#include "engine/bit_reader.h"

namespace engine {

std::vector<std::uint8_t> NalPayload(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    out.reserve(size);
    int zeros = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (zeros >= 2 && data[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        out.push_back(data[i]);
    }
    return out;
}

}  // namespace engine
