#include "engine/amf_document.h"

#include <librtmp/amf.h>

#include <cstring>

#include "engine/byte_reader.h"
#include "engine/metadata_tag.h"

namespace engine {

// Owns what AMF_Decode allocated.
struct AmfDocument::Decoded {
    AMFObject object{};
    ~Decoded() { AMF_Reset(&object); }
};

namespace {

std::uint32_t BE16(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 8) | p[1];
}

bool WritesBack(const AmfValue& value) {
    if (value.isText() || value.type == AmfType::Number || value.type == AmfType::Boolean) {
        return true;
    }
    if (value.type != AmfType::Object) return false;
    for (const AmfValue& child : value.children) {
        if (child.key.empty() || !WritesBack(child)) return false;
    }
    return true;
}

}  // namespace

// Lays librtmp's values over the bytes they were decoded from. The guard found the body
// complete, so every length read here lies inside it, and librtmp's tree has one value for
// each value of the bytes, in their order.
class AmfDocument::Layout {
public:
    Layout(const std::uint8_t* body, std::size_t size) : m_body(body), m_size(size) {}

    // The values of an object or an ECMA array (named, up to an end marker or the end of the
    // body), of a strict array or of the top level (unnamed).
    std::size_t values(std::size_t pos, const AMFObject& object, bool named,
                       std::vector<AmfValue>& out) const {
        out.resize(static_cast<std::size_t>(object.o_num > 0 ? object.o_num : 0));
        for (std::size_t i = 0; i < out.size(); ++i)
            pos = value(pos, object.o_props[i], named, out[i]);
        return pos;
    }

private:
    std::size_t value(std::size_t pos, const AMFObjectProperty& decoded, bool named,
                      AmfValue& out) const {
        out.offset = pos;
        if (named) {
            const std::size_t length = BE16(m_body + pos);
            out.key = text(pos + 2, length);
            pos += 2 + length;
        }
        out.type = static_cast<AmfType>(m_body[pos++]);
        switch (out.type) {
            case AmfType::Number:
                out.number = decoded.p_vu.p_number;
                pos += 8;
                break;
            case AmfType::Boolean:
                out.boolean = m_body[pos] != 0;
                pos += 1;
                break;
            case AmfType::String: {
                const std::size_t length = BE16(m_body + pos);
                out.text = text(pos + 2, length);
                pos += 2 + length;
                break;
            }
            case AmfType::LongString:
            case AmfType::XmlDocument: {
                const std::size_t length = ReadBE32(m_body + pos);
                out.text = text(pos + 4, length);
                pos += 4 + length;
                break;
            }
            case AmfType::Date:
                out.number = decoded.p_vu.p_number;
                out.timeZone = decoded.p_UTCoffset;
                pos += 10;
                break;
            case AmfType::Object:
                pos = end(values(pos, decoded.p_vu.p_object, true, out.children));
                break;
            case AmfType::EcmaArray:
                out.count = ReadBE32(m_body + pos);
                pos = end(values(pos + 4, decoded.p_vu.p_object, true, out.children));
                break;
            case AmfType::StrictArray:
                out.count = ReadBE32(m_body + pos);
                pos = values(pos + 4, decoded.p_vu.p_object, false, out.children);
                break;
            default:  // null, undefined, unsupported: a marker alone
                break;
        }
        out.size = pos - out.offset;
        out.m_decoded = &decoded;
        return pos;
    }

    // Past the end marker of an object; one whose body ends first has none.
    std::size_t end(std::size_t pos) const {
        if (pos + 3 <= m_size && ReadBE24(m_body + pos) == 0x09) pos += 3;
        return pos;
    }

    std::string_view text(std::size_t pos, std::size_t length) const {
        return {reinterpret_cast<const char*>(m_body + pos), length};
    }

    const std::uint8_t* m_body;
    std::size_t m_size;
};

const AmfValue* AmfValue::find(std::string_view name) const {
    for (const AmfValue& child : children) {
        if (child.key == name) return &child;
    }
    return nullptr;
}

AmfDocument::AmfDocument(const std::uint8_t* body, std::size_t size)
    : m_check(CheckAmfBody(body, size)),
      m_decodedCheck(m_check),
      m_size(size),
      m_onMetaDataName(IsOnMetaData(body, size)) {
    std::size_t length = size;
    if (m_check.verdict == AmfVerdict::Amf3 && m_check.amf3Offset > 0) {
        length = m_check.amf3Offset;
        m_decodedCheck = CheckAmfBody(body, length);
    }
    if (m_decodedCheck.verdict != AmfVerdict::Decodes) return;
    m_object = std::make_unique<Decoded>();
    if (AMF_Decode(&m_object->object, reinterpret_cast<const char*>(body), static_cast<int>(length),
                   FALSE) < 0) {
        return;
    }
    m_decoded = true;
    Layout(body, length).values(0, m_object->object, false, m_values);
}

AmfDocument::~AmfDocument() = default;

bool AmfDocument::isOnMetaData() const {
    return m_check.verdict == AmfVerdict::Decodes && m_onMetaDataName;
}

const AmfValue* AmfDocument::firstObject(std::size_t from, bool orEcmaArray) const {
    for (std::size_t i = from; i < m_values.size(); ++i) {
        const AmfType type = m_values[i].type;
        if (type == AmfType::Object || (orEcmaArray && type == AmfType::EcmaArray))
            return &m_values[i];
    }
    return nullptr;
}

bool AmfDocument::writeBack(const AmfValue& value, std::vector<std::uint8_t>& out) const {
    if (value.m_decoded == nullptr || !WritesBack(value)) return false;
    // Written back, a value is never longer than the body it was read from; the margin covers
    // the headers.
    std::vector<char> bytes(m_size + 64);
    char* end = AMFProp_Encode(const_cast<AMFObjectProperty*>(value.m_decoded), bytes.data(),
                               bytes.data() + bytes.size());
    if (end == nullptr) return false;
    out.insert(out.end(), bytes.data(), end);
    return true;
}

}  // namespace engine
