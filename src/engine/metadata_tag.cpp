#include "engine/metadata_tag.h"

#include <cstring>
#include <string_view>

namespace engine {
namespace {

constexpr std::uint8_t kAmfString = 0x02;

// The size of the AMF0 string `name` (marker, length, bytes) at `body`, 0 when another value
// stands there.
std::size_t StringAt(const std::uint8_t* body, std::size_t size, std::string_view name) {
    const std::size_t total = 3 + name.size();
    if (size < total || body[0] != kAmfString || body[1] != (name.size() >> 8) ||
        body[2] != (name.size() & 0xFF) || std::memcmp(body + 3, name.data(), name.size()) != 0) {
        return 0;
    }
    return total;
}

}  // namespace

std::size_t OnMetaDataNameSize(const std::uint8_t* body, std::size_t size) {
    if (const std::size_t plain = StringAt(body, size, "onMetaData")) return plain;
    const std::size_t relayed = StringAt(body, size, "@setDataFrame");
    if (relayed == 0) return 0;
    const std::size_t name = StringAt(body + relayed, size - relayed, "onMetaData");
    return name == 0 ? 0 : relayed + name;
}

}  // namespace engine
