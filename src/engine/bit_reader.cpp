#include "engine/bit_reader.h"

namespace engine {

namespace {

template <class Keep>
std::vector<std::uint8_t> Unescape(const std::uint8_t* data, std::size_t size, Keep keep) {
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
        keep(i);
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> NalPayload(const std::uint8_t* data, std::size_t size) {
    return Unescape(data, size, [](std::size_t) {});
}

std::vector<std::uint8_t> NalPayload(const std::uint8_t* data, std::size_t size,
                                     std::vector<std::size_t>& sourceIndex) {
    sourceIndex.clear();
    sourceIndex.reserve(size);
    return Unescape(data, size, [&](std::size_t i) { sourceIndex.push_back(i); });
}

}  // namespace engine
