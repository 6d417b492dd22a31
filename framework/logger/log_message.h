#pragma once
// The pieces of one log message, kept by reference and rendered only when a record passes
// the level checks. Building a message allocates nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace framework::logger {

class LogMessage {
public:
    static constexpr std::size_t kMaxPieces = 16;

    LogMessage() = default;

    // Texts (const char*, std::string, std::string_view), characters, booleans (as 1/0),
    // integers and floating-point numbers, formatted as a standard output stream would
    // format them. Texts are referenced, not copied: they must outlive the call they are
    // passed to.
    template <class... Args>
    requires(sizeof...(Args) > 0 && sizeof...(Args) <= kMaxPieces &&
             !(sizeof...(Args) == 1 && (std::is_same_v<std::decay_t<Args>, LogMessage> &&
                                        ...))) explicit LogMessage(const Args&... args) {
        (add(args), ...);
    }

    // Writes at most `capacity` characters of the text into `buffer`: no terminator when the
    // text fills the capacity, zero bytes after a shorter text. Returns min(capacity, length).
    std::size_t render(char* buffer, std::size_t capacity) const;

private:
    enum class Kind : std::uint8_t { Text, Char, Signed, Unsigned, Real };
    struct TextRef {
        const char* data;
        std::size_t size;
    };
    struct Piece {
        Kind kind;
        union {
            TextRef text;
            char ch;
            std::int64_t i;
            std::uint64_t u;
            double d;
        };
    };

    void push(Piece p) {
        if (count_ < kMaxPieces) pieces_[count_++] = p;
    }
    void add(std::string_view s) {
        Piece p{};
        p.kind = Kind::Text;
        p.text = {s.data(), s.size()};
        push(p);
    }
    void add(const char* s) { add(std::string_view(s ? s : "")); }
    void add(const std::string& s) { add(std::string_view(s)); }
    void add(char c) {
        Piece p{};
        p.kind = Kind::Char;
        p.ch = c;
        push(p);
    }
    void add(bool b) {
        Piece p{};
        p.kind = Kind::Signed;
        p.i = b ? 1 : 0;
        push(p);
    }
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, char>) void add(T v) {
        Piece p{};
        if constexpr (std::is_signed_v<T>) {
            p.kind = Kind::Signed;
            p.i = v;
        } else {
            p.kind = Kind::Unsigned;
            p.u = v;
        }
        push(p);
    }
    template <class T>
    requires std::is_floating_point_v<T>
    void add(T v) {
        Piece p{};
        p.kind = Kind::Real;
        p.d = static_cast<double>(v);
        push(p);
    }
    template <std::size_t N>
    void add(const char (&s)[N]) {
        add(std::string_view(s));
    }

    Piece pieces_[kMaxPieces]{};
    std::size_t count_ = 0;
};

}  // namespace framework::logger
