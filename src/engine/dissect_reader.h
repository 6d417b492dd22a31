#pragma once
// The builders of a dissection: a field reader over a range of whole bytes and a bit-field
// reader over a codec header, each adding what it reads as fields with their file offsets. The
// first read the bytes are too short for adds a field that says so, and from then on every
// reader of the same tree adds nothing: the tree ends there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/bit_reader.h"
#include "engine/byte_reader.h"
#include "engine/dissect_field.h"

namespace engine {

// The meaning of a coded value; an empty text when the code has none.
using CodeText = std::string_view (*)(std::uint32_t);

// Where fields go: a list of a tree, and the tree's one flag that it has ended.
class FieldSink {
public:
    FieldSink(std::vector<DissectField>& out, bool& ended) : m_out(&out), m_ended(&ended) {}

    bool ended() const { return *m_ended; }
    // The field added, valid until the next field is added to the same list. Nothing once the
    // tree has ended.
    DissectField* Add(DissectField field);
    // The field `name` the bytes are too short for: from `offset`, the `available` bytes left.
    void Cut(std::string_view name, std::int64_t offset, std::size_t available);
    FieldSink Children(DissectField& parent) const { return FieldSink(parent.fields, *m_ended); }

private:
    std::vector<DissectField>* m_out;
    bool* m_ended;
};

// Fields of whole bytes, big-endian, over bytes that start at file offset `fileOffset`.
struct FieldGroup;

class FieldReader {
public:
    FieldReader(std::span<const std::uint8_t> bytes, std::int64_t fileOffset, FieldSink sink)
        : m_bytes(bytes),
          m_reader(bytes.data(), bytes.size()),
          m_offset(fileOffset),
          m_sink(sink) {}

    bool ended() const { return m_sink.ended(); }
    std::size_t remaining() const { return m_reader.remaining(); }
    bool atEnd() const { return m_reader.atEnd(); }
    std::size_t position() const { return m_reader.position(); }
    std::int64_t fileOffset() const { return m_offset + static_cast<std::int64_t>(position()); }
    std::span<const std::uint8_t> rest() const { return m_bytes.subspan(position()); }
    FieldSink& sink() { return m_sink; }
    // Moves past bytes another reader shows (at most the rest).
    void Advance(std::size_t count) { m_reader.skip(count < remaining() ? count : remaining()); }

    // An unsigned number of `width` bytes (1 to 4).
    std::optional<std::uint32_t> Uint(std::string_view name, unsigned width,
                                      CodeText text = nullptr);
    // A signed 24-bit number (CompositionTime).
    std::optional<std::int32_t> Sint24(std::string_view name);
    // Little-endian numbers, for the headers that are (Opus).
    std::optional<std::uint32_t> UintLE(std::string_view name, unsigned width);
    // Four bytes shown as the characters they are (a FourCC, a magic signature).
    std::optional<std::string> Chars(std::string_view name, std::size_t count);
    // leb128() of AV1.
    std::optional<std::uint64_t> Leb128(std::string_view name);
    // Bytes the dissection does not break down further; `text` says what they are.
    std::optional<std::span<const std::uint8_t>> Raw(std::string_view name, std::size_t count,
                                                     std::string text = {});
    // A structure of `count` bytes: its field (value and text may be set by the caller), and a
    // reader of its bytes whose fields become the structure's children. Nothing (after the cut
    // field) when fewer bytes are left. The child reader must be done with before this reader
    // adds another field.
    using Group = struct FieldGroup;
    std::optional<Group> Structure(std::string_view name, std::size_t count);
    // The rest of the bytes as one structure (possibly empty); once the tree has ended, a
    // group without a field whose reader adds nothing.
    Group RestStructure(std::string_view name);

    // Adds a field for bytes already known to be here, without reading (a computed value such
    // as a picture size over the bytes it came from).
    DissectField* Note(std::string_view name, FieldValue value, std::string text,
                       std::size_t position, std::size_t length);

private:
    DissectField* AddRead(std::string_view name, std::size_t start, FieldValue value,
                          std::string text = {});

    std::span<const std::uint8_t> m_bytes;
    ByteReader m_reader;
    std::int64_t m_offset;
    FieldSink m_sink;
};

struct FieldGroup {
    DissectField* field;
    FieldReader reader;
};

// Fields of bits over a codec header. With `escaped`, the bytes are a NAL unit whose
// emulation prevention bytes are no part of its syntax; every field is still shown on the
// bytes of the file it came from.
class BitFieldReader {
public:
    BitFieldReader(std::span<const std::uint8_t> bytes, std::int64_t fileOffset, FieldSink sink,
                   bool escaped = false);

    bool ended() const { return m_sink.ended(); }
    bool failed() const { return m_reader.failed; }
    std::size_t bitPosition() const { return m_reader.position(); }
    std::size_t bitsLeft() const { return m_reader.size() - m_reader.position(); }
    FieldSink& sink() { return m_sink; }

    std::optional<std::uint32_t> Bits(std::string_view name, int count, CodeText text = nullptr);
    std::optional<bool> Flag(std::string_view name);
    std::optional<std::uint32_t> Ue(std::string_view name, CodeText text = nullptr);
    std::optional<std::int32_t> Se(std::string_view name);
    // Up to 64 bits as one number (AV1's and HEVC's wide fields).
    std::optional<std::uint64_t> Wide(std::string_view name, int count);
    // Bits skipped as one field whose value is not shown.
    bool Skip(std::string_view name, std::size_t count);
    // A field over bits [begin, end) of the header, added without reading.
    DissectField* Note(std::string_view name, FieldValue value, std::string text,
                       std::size_t beginBit, std::size_t endBit);
    // A structure over the bits from `beginBit` to the current position; its children are
    // added through Children(*field).
    DissectField* Span(std::string_view name, std::size_t beginBit);
    // Fields read from now on go to `sink` (a structure's children, then back).
    void setSink(FieldSink sink) { m_sink = sink; }
    // Ends the tree at field `name`, which began at `beginBit` and the bytes are too short for.
    void CutAt(std::string_view name, std::size_t beginBit);
    // Stretches `field` to cover the bits from `beginBit` to the current position.
    void Close(DissectField& field, std::size_t beginBit) const;

private:
    template <class Value>
    std::optional<Value> Finish(std::string_view name, std::size_t begin, Value value,
                                std::string text);
    // The file offset and bit of payload bit `bit`.
    std::int64_t SourceByte(std::size_t byte) const;

    std::vector<std::size_t> m_sourceIndex;  // empty when the bytes are not escaped
    BitReader m_reader;
    std::int64_t m_offset;
    std::size_t m_size;
    FieldSink m_sink;
};

// Raw bytes as hex digits, the first `limit` of them and "…" when there are more.
std::string HexDigits(std::span<const std::uint8_t> bytes, std::size_t limit = 16);

}  // namespace engine
