#pragma once
// Numbers as the list and the grid show them: signed 32-bit, "%d".

#include <cstdint>
#include <string>

namespace presentation {

inline std::string Decimal(std::int32_t value) {
    return std::to_string(value);
}

}  // namespace presentation
