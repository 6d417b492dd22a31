#pragma once
// A script tag body decoded once, for everyone who reads it: the guard's verdict on the body
// (amf_guard.h), librtmp's decoding of what the guard lets through, and its values as a tree
// that says where each lies in the body, so that a dissection can mark a value's bytes. The
// tree views the body's bytes: a document lives no longer than the body it was made from.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/amf0.h"
#include "engine/amf_guard.h"

struct AMFObjectProperty;  // librtmp's decoded value

namespace engine {

class AmfValue {
public:
    AmfType type = AmfType::Null;    // its marker in the body (a long string keeps its own)
    std::string_view key;            // empty for a value without a name, and for the name ""
    std::size_t offset = 0;          // its first byte in the body: its key's length, or its marker
    std::size_t size = 0;            // key, marker and value, an object's end marker included
    double number = 0;               // Number; Date: milliseconds since 1970
    std::int16_t timeZone = 0;       // Date: the minutes it gives, which players ignore
    bool boolean = false;            // Boolean
    std::string_view text;           // String, LongString, XmlDocument
    std::uint32_t count = 0;         // EcmaArray, StrictArray: the count it announces
    std::vector<AmfValue> children;  // Object, EcmaArray, StrictArray

    // librtmp reads a long string as a string.
    bool isText() const { return type == AmfType::String || type == AmfType::LongString; }
    bool hasChildren() const {
        return type == AmfType::Object || type == AmfType::EcmaArray ||
               type == AmfType::StrictArray;
    }
    // The first child named `name`, or null.
    const AmfValue* find(std::string_view name) const;

private:
    friend class AmfDocument;
    const AMFObjectProperty* m_decoded = nullptr;
};

class AmfDocument {
public:
    AmfDocument(const std::uint8_t* body, std::size_t size);
    ~AmfDocument();
    AmfDocument(const AmfDocument&) = delete;
    AmfDocument& operator=(const AmfDocument&) = delete;

    // The guard's verdict on the whole body.
    const AmfCheck& check() const { return m_check; }
    // The verdict on the part handed to librtmp: the whole body, or the values before an AMF3
    // switch, which librtmp decodes before it reaches the switch.
    const AmfCheck& decodedCheck() const { return m_decodedCheck; }
    // Whether librtmp decoded that part; values() holds its top-level values.
    bool decoded() const { return m_decoded; }
    const std::vector<AmfValue>& values() const { return m_values; }

    // The body is onMetaData, decoded whole: its first value the string "onMetaData", or
    // "@setDataFrame" and then "onMetaData" (metadata_tag.h).
    bool isOnMetaData() const;
    // The first top-level value from `from` on that is an Object, or also an EcmaArray with
    // `orEcmaArray`; null when there is none.
    const AmfValue* firstObject(std::size_t from, bool orEcmaArray) const;

    // Appends `value` as librtmp writes it back, when it writes it back as it was read: a
    // number, boolean or string, or an object of such values that all have names (librtmp
    // writes no date, and reads a strict array as an object of unnamed values).
    bool writeBack(const AmfValue& value, std::vector<std::uint8_t>& out) const;

private:
    AmfCheck m_check;
    AmfCheck m_decodedCheck;
    bool m_decoded = false;
    std::vector<AmfValue> m_values;
    std::size_t m_size = 0;
    bool m_onMetaDataName = false;
    class Layout;
    struct Decoded;
    std::unique_ptr<Decoded> m_object;
};

}  // namespace engine
