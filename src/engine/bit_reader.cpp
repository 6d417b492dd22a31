#include "engine/bit_reader.h"

namespace engine {

namespace {

// Calls `keep(index in data)` for each payload byte it passes to `put`, until `put` says no.
template <class Put>
void Unescape(const std::uint8_t* data, std::size_t size, Put put) {
    int zeros = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (zeros >= 2 && data[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = data[i] == 0 ? zeros + 1 : 0;
        if (!put(data[i], i)) return;
    }
}

}  // namespace

std::vector<std::uint8_t> NalPayload(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    out.reserve(size);
    Unescape(data, size, [&](std::uint8_t byte, std::size_t) {
        out.push_back(byte);
        return true;
    });
    return out;
}

std::vector<std::uint8_t> NalPayload(const std::uint8_t* data, std::size_t size,
                                     std::vector<std::size_t>& sourceIndex) {
    sourceIndex.clear();
    sourceIndex.reserve(size);
    std::vector<std::uint8_t> out;
    out.reserve(size);
    Unescape(data, size, [&](std::uint8_t byte, std::size_t i) {
        out.push_back(byte);
        sourceIndex.push_back(i);
        return true;
    });
    return out;
}

std::size_t NalPayloadPrefix(const std::uint8_t* data, std::size_t size, std::uint8_t* out,
                             std::size_t capacity) {
    std::size_t count = 0;
    if (capacity == 0) return 0;
    Unescape(data, size, [&](std::uint8_t byte, std::size_t) {
        out[count++] = byte;
        return count < capacity;
    });
    return count;
}

}  // namespace engine
