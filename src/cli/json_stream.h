#pragma once
// A small JSON writer for the long arrays of the analysis report, the tags and the segments,
// which RapidJSON's writer would put out a character at a time: numbers by std::to_chars,
// texts escaped byte for byte as RapidJSON escapes them, everything into one buffer written to
// the FILE when it fills. Its members are named as RapidJSON's, so one function can write an
// object through either. It keeps nothing of the document but the commas of the objects and
// arrays it is inside.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace cli {

class JsonStream {
public:
    explicit JsonStream(std::FILE* out);
    ~JsonStream() { Flush(); }
    JsonStream(const JsonStream&) = delete;
    JsonStream& operator=(const JsonStream&) = delete;

    void StartObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void StartArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(const char* text, std::size_t size) { String(text, size); }
    // A key of the program's own, plain ASCII known to need no escape: copied as it is.
    void PlainKey(std::string_view key) {
        Prefix();
        Quoted(key.data(), key.size());
    }
    void String(const char* text, std::size_t size);
    void Int(int value) { Number(value); }
    void Uint(unsigned value) { Number(value); }
    void Int64(std::int64_t value) { Number(value); }
    void Uint64(std::uint64_t value) { Number(value); }
    void Null() { Literal("null"); }
    void Bool(bool value) { Literal(value ? "true" : "false"); }

    // Writes what is buffered to the FILE; false when the FILE failed.
    bool Flush();

private:
    static constexpr std::size_t kBuffer = 1 << 20;
    // The longest piece put at once without looking at the room left: a number, a literal.
    static constexpr std::size_t kLongestPiece = 32;
    static constexpr int kMaxDepth = 32;
    // Texts up to this long that need no escape go in one piece.
    static constexpr std::size_t kPlainText = 256;

    // The comma or colon before a value, as RapidJSON puts them.
    void Prefix() {
        if (m_depth == 0) return;
        const int level = m_depth - 1;
        if (m_count[level] > 0) {
            Room(1);
            m_buffer[m_used++] = m_inArray[level] || m_count[level] % 2 == 0 ? ',' : ':';
        }
        ++m_count[level];
    }
    // `size` bytes that need no escape, between quotes, in one copy.
    void Quoted(const char* text, std::size_t size) {
        Room(size + 2);
        char* const out = m_buffer.get() + m_used;
        *out = '"';
        std::memcpy(out + 1, text, size);
        out[size + 1] = '"';
        m_used += size + 2;
    }
    void Open(char bracket);
    void Close(char bracket);
    void Literal(std::string_view text);
    template <class T>
    void Number(T value) {
        Prefix();
        Room(kLongestPiece);
        char* const at = m_buffer.get() + m_used;
        m_used += static_cast<std::size_t>(std::to_chars(at, at + kLongestPiece, value).ptr - at);
    }
    void Room(std::size_t size) {
        if (kBuffer - m_used < size) Flush();
    }

    std::FILE* m_out;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    // Per level: values written so far (an object counts its keys too) and whether it is an
    // array.
    int m_depth = 0;
    std::uint64_t m_count[kMaxDepth] = {};
    bool m_inArray[kMaxDepth] = {};
};

}  // namespace cli
