#include "engine/dissect_reader.h"

#include <cstdio>

namespace engine {
namespace {

std::string Text(CodeText text, std::uint32_t value) {
    return text == nullptr ? std::string() : std::string(text(value));
}

}  // namespace

DissectField* FieldSink::Add(DissectField field) {
    if (*m_ended) return nullptr;
    m_out->push_back(std::move(field));
    return &m_out->back();
}

void FieldSink::Cut(std::string_view name, std::int64_t offset, std::size_t available) {
    if (*m_ended) return;
    DissectField field;
    field.name = name;
    field.text = kCutShortText;
    field.offset = offset;
    field.length = static_cast<std::uint32_t>(available);
    field.cut = true;
    m_out->push_back(std::move(field));
    *m_ended = true;
}

DissectField* FieldReader::AddRead(std::string_view name, std::size_t start, FieldValue value,
                                   std::string text) {
    DissectField field;
    field.name = name;
    field.value = std::move(value);
    field.text = std::move(text);
    field.offset = m_offset + static_cast<std::int64_t>(start);
    field.length = static_cast<std::uint32_t>(position() - start);
    return m_sink.Add(std::move(field));
}

std::optional<std::uint32_t> FieldReader::Uint(std::string_view name, unsigned width,
                                               CodeText text) {
    if (ended()) return std::nullopt;
    const std::size_t start = position();
    std::uint32_t value = 0;
    if (!m_reader.uintBE(width, value)) {
        m_sink.Cut(name, fileOffset(), remaining());
        return std::nullopt;
    }
    AddRead(name, start, std::int64_t{value}, Text(text, value));
    return value;
}

std::optional<std::int32_t> FieldReader::Sint24(std::string_view name) {
    if (ended()) return std::nullopt;
    const std::size_t start = position();
    std::uint32_t raw = 0;
    if (!m_reader.u24(raw)) {
        m_sink.Cut(name, fileOffset(), remaining());
        return std::nullopt;
    }
    const std::int32_t value = (raw & 0x800000) != 0 ? static_cast<std::int32_t>(raw) - 0x1000000
                                                     : static_cast<std::int32_t>(raw);
    AddRead(name, start, std::int64_t{value});
    return value;
}

std::optional<std::uint32_t> FieldReader::UintLE(std::string_view name, unsigned width) {
    if (ended()) return std::nullopt;
    const std::size_t start = position();
    const std::uint8_t* bytes = nullptr;
    if (width == 0 || width > 4 || !m_reader.bytes(width, bytes)) {
        m_sink.Cut(name, fileOffset(), remaining());
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (unsigned i = width; i-- > 0;) value = (value << 8) | bytes[i];
    AddRead(name, start, std::int64_t{value});
    return value;
}

std::optional<std::string> FieldReader::Chars(std::string_view name, std::size_t count) {
    if (ended()) return std::nullopt;
    const std::size_t start = position();
    const std::uint8_t* bytes = nullptr;
    if (!m_reader.bytes(count, bytes)) {
        m_sink.Cut(name, fileOffset(), remaining());
        return std::nullopt;
    }
    // Bytes outside printable ASCII read '?', so the text is valid UTF-8 whatever the file holds.
    std::string value;
    for (std::size_t i = 0; i < count; ++i) {
        value.push_back(bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '?');
    }
    AddRead(name, start, value);
    return value;
}

std::optional<std::uint64_t> FieldReader::Leb128(std::string_view name) {
    if (ended()) return std::nullopt;
    const std::size_t start = position();
    std::uint64_t value = 0;
    if (!engine::Leb128(m_reader, value)) {
        m_reader = ByteReader(m_bytes.data(), m_bytes.size());
        m_reader.skip(start);
        m_sink.Cut(name, fileOffset(), remaining());
        return std::nullopt;
    }
    AddRead(name, start, static_cast<std::int64_t>(value & 0x7FFFFFFFFFFFFFFF));
    return value;
}

std::optional<std::span<const std::uint8_t>> FieldReader::Raw(std::string_view name,
                                                              std::size_t count, std::string text) {
    if (ended()) return std::nullopt;
    const std::size_t start = position();
    const std::uint8_t* bytes = nullptr;
    if (!m_reader.bytes(count, bytes)) {
        m_sink.Cut(name, fileOffset(), remaining());
        return std::nullopt;
    }
    const std::span<const std::uint8_t> span(bytes, count);
    AddRead(name, start, HexDigits(span), std::move(text));
    return span;
}

std::optional<FieldReader::Group> FieldReader::Structure(std::string_view name, std::size_t count) {
    if (ended()) return std::nullopt;
    const std::size_t start = position();
    if (!m_reader.skip(count)) {
        m_sink.Cut(name, fileOffset(), remaining());
        return std::nullopt;
    }
    DissectField* field = AddRead(name, start, std::monostate{});
    if (field == nullptr) return std::nullopt;
    return Group{field,
                 FieldReader(m_bytes.subspan(start, count),
                             m_offset + static_cast<std::int64_t>(start), m_sink.Children(*field))};
}

FieldReader::Group FieldReader::RestStructure(std::string_view name) {
    std::optional<Group> group = Structure(name, remaining());
    if (group) return *group;
    return Group{nullptr, FieldReader({}, fileOffset(), m_sink)};
}

DissectField* FieldReader::Note(std::string_view name, FieldValue value, std::string text,
                                std::size_t start, std::size_t length) {
    DissectField field;
    field.name = name;
    field.value = std::move(value);
    field.text = std::move(text);
    field.offset = m_offset + static_cast<std::int64_t>(start);
    field.length = static_cast<std::uint32_t>(length);
    return m_sink.Add(std::move(field));
}

BitFieldReader::BitFieldReader(std::span<const std::uint8_t> bytes, std::int64_t fileOffset,
                               FieldSink sink, bool escaped)
    : m_sourceIndex(),
      m_reader(escaped ? BitReader(NalPayload(bytes.data(), bytes.size(), m_sourceIndex))
                       : BitReader(bytes.data(), bytes.size())),
      m_offset(fileOffset),
      m_size(bytes.size()),
      m_sink(sink) {}

std::int64_t BitFieldReader::SourceByte(std::size_t byte) const {
    if (m_sourceIndex.empty()) return static_cast<std::int64_t>(byte);
    if (byte >= m_sourceIndex.size()) return static_cast<std::int64_t>(m_size);
    return static_cast<std::int64_t>(m_sourceIndex[byte]);
}

DissectField* BitFieldReader::Note(std::string_view name, FieldValue value, std::string text,
                                   std::size_t beginBit, std::size_t endBit) {
    DissectField field;
    field.name = name;
    field.value = std::move(value);
    field.text = std::move(text);
    const std::int64_t first = SourceByte(beginBit / 8);
    field.offset = m_offset + first;
    if (endBit > beginBit) {
        const std::int64_t last = SourceByte((endBit - 1) / 8);
        field.length = static_cast<std::uint32_t>(last - first + 1);
        // Whole bytes are a field of bytes, whatever reader read them.
        if (beginBit % 8 != 0 || endBit % 8 != 0) {
            field.bitOffset = static_cast<std::uint32_t>(beginBit % 8);
            field.bitLength = static_cast<std::uint32_t>(endBit - beginBit);
        }
    }
    return m_sink.Add(std::move(field));
}

void BitFieldReader::CutAt(std::string_view name, std::size_t beginBit) {
    const std::int64_t first = SourceByte(beginBit / 8);
    m_sink.Cut(name, m_offset + first, m_size - static_cast<std::size_t>(first));
}

void BitFieldReader::Close(DissectField& field, std::size_t beginBit) const {
    const std::size_t endBit = m_reader.position();
    const std::int64_t first = SourceByte(beginBit / 8);
    field.offset = m_offset + first;
    field.length = 0;
    field.bitOffset = 0;
    field.bitLength = 0;
    // A structure the bytes ended in holds the cut field, which runs to the end of the bytes.
    if (m_reader.failed) {
        field.length = static_cast<std::uint32_t>(static_cast<std::int64_t>(m_size) - first);
        return;
    }
    if (endBit <= beginBit) return;
    const std::int64_t last = SourceByte((endBit - 1) / 8);
    field.length = static_cast<std::uint32_t>(last - first + 1);
    if (beginBit % 8 != 0 || endBit % 8 != 0) {
        field.bitOffset = static_cast<std::uint32_t>(beginBit % 8);
        field.bitLength = static_cast<std::uint32_t>(endBit - beginBit);
    }
}

DissectField* BitFieldReader::Span(std::string_view name, std::size_t beginBit) {
    DissectField* field = Note(name, std::monostate{}, {}, beginBit, bitPosition());
    if (field != nullptr && field->bitLength % 8 == 0 && field->bitOffset == 0)
        field->bitLength = 0;
    return field;
}

template <class Value>
std::optional<Value> BitFieldReader::Finish(std::string_view name, std::size_t begin, Value value,
                                            std::string text) {
    if (m_reader.failed) {
        CutAt(name, begin);
        return std::nullopt;
    }
    FieldValue shown;
    if constexpr (std::is_same_v<Value, bool>) {
        shown = std::int64_t{value ? 1 : 0};
    } else if constexpr (std::is_same_v<Value, std::uint64_t>) {
        shown = static_cast<std::int64_t>(value & 0x7FFFFFFFFFFFFFFF);
    } else {
        shown = std::int64_t{value};
    }
    Note(name, std::move(shown), std::move(text), begin, bitPosition());
    return value;
}

std::optional<std::uint32_t> BitFieldReader::Bits(std::string_view name, int count, CodeText text) {
    if (ended()) return std::nullopt;
    const std::size_t begin = bitPosition();
    const std::uint32_t value = m_reader.bits(count);
    return Finish(name, begin, value, Text(text, value));
}

std::optional<bool> BitFieldReader::Flag(std::string_view name) {
    if (ended()) return std::nullopt;
    const std::size_t begin = bitPosition();
    const bool value = m_reader.bit() != 0;
    return Finish(name, begin, value, {});
}

std::optional<std::uint32_t> BitFieldReader::Ue(std::string_view name, CodeText text) {
    if (ended()) return std::nullopt;
    const std::size_t begin = bitPosition();
    const std::uint32_t value = m_reader.ue();
    return Finish(name, begin, value, Text(text, value));
}

std::optional<std::int32_t> BitFieldReader::Se(std::string_view name) {
    if (ended()) return std::nullopt;
    const std::size_t begin = bitPosition();
    const std::int32_t value = m_reader.se();
    return Finish(name, begin, value, {});
}

std::optional<std::uint64_t> BitFieldReader::Wide(std::string_view name, int count) {
    if (ended()) return std::nullopt;
    const std::size_t begin = bitPosition();
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 1) | m_reader.bit();
    return Finish(name, begin, value, {});
}

bool BitFieldReader::Skip(std::string_view name, std::size_t count) {
    if (ended()) return false;
    const std::size_t begin = bitPosition();
    m_reader.skip(count);
    if (m_reader.failed) {
        CutAt(name, begin);
        return false;
    }
    Note(name, std::monostate{}, {}, begin, bitPosition());
    return true;
}

std::string HexDigits(std::span<const std::uint8_t> bytes, std::size_t limit) {
    std::string out;
    const std::size_t shown = bytes.size() < limit ? bytes.size() : limit;
    for (std::size_t i = 0; i < shown; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        out.append(digits, 2);
    }
    if (shown < bytes.size()) out += "\u2026";
    return out;
}

}  // namespace engine
