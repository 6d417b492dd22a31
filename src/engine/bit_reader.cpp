#include "engine/bit_reader.h"

namespace engine {

std::vector<std::uint8_t> NalPayload(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out(size);
    out.resize(NalPayloadPrefix(data, size, out.data(), size));
    return out;
}

std::size_t NalPayloadPrefix(const std::uint8_t* data, std::size_t size, std::uint8_t* out,
                             std::size_t capacity) {
    std::size_t count = 0;
    int zeros = 0;
    for (std::size_t i = 0; i < size && count < capacity; ++i) {
        if (zeros >= 2 && data[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        out[count++] = data[i];
    }
    return count;
}

}  // namespace engine
