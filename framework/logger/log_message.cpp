/*
 * Turns the stored pieces into text in the caller's fixed buffer, in the order they were added.
 * Numbers pass through a small local array first, and every copy goes through one helper that cuts
 * at the capacity.
 */
#include "framework/logger/log_message.h"

#include <charconv>
#include <cstring>

namespace framework::logger {

std::size_t LogMessage::render(char* buffer, std::size_t capacity) const {
    std::size_t written = 0;
    const auto put = [&](const char* data, std::size_t size) {
        // Cannot wrap below zero, as written never passes capacity. With capacity 8, "size = "
        // takes 7 places and 1234 then adds just "1", so the result is 8.
        const std::size_t room = capacity - written;
        const std::size_t n = size < room ? size : room;
        std::memcpy(buffer + written, data, n);
        written += n;
    };

    for (std::size_t i = 0; i < count_ && written < capacity; ++i) {
        const Piece& p = pieces_[i];
        char digits[32];
        std::to_chars_result r{digits, {}};
        switch (p.kind) {
            case Kind::Text:
                put(p.text.data, p.text.size);
                continue;
            case Kind::Char:
                put(&p.ch, 1);
                continue;
            case Kind::Signed:
                r = std::to_chars(digits, digits + sizeof digits, p.i);
                break;
            case Kind::Unsigned:
                r = std::to_chars(digits, digits + sizeof digits, p.u);
                break;
            case Kind::Real:
                // An output stream's default: six significant digits, fixed or scientific.
                r = std::to_chars(digits, digits + sizeof digits, p.d, std::chars_format::general,
                                  6);
                break;
        }
        // Reached by the number kinds alone; text and characters have already moved on with
        // continue.
        put(digits, static_cast<std::size_t>(r.ptr - digits));
    }
    if (written < capacity) std::memset(buffer + written, 0, capacity - written);
    return written;
}

}  // namespace framework::logger
