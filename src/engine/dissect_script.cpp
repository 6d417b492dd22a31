// SCRIPTDATA (FLV 10.1, E.4.4): the AMF0 values of the body, each with its key and type,
// nested as the body nests them, from the one decoding of the body (amf_document).

#include <string>

#include "engine/amf_document.h"
#include "engine/dissect_parts.h"

namespace engine::dissect {
namespace {

std::string_view TypeName(AmfType type) {
    switch (type) {
        case AmfType::Number:
            return "Number";
        case AmfType::Boolean:
            return "Boolean";
        case AmfType::String:
            return "String";
        case AmfType::Object:
            return "Object";
        case AmfType::MovieClip:
            return "MovieClip";
        case AmfType::Null:
            return "Null";
        case AmfType::Undefined:
            return "Undefined";
        case AmfType::Reference:
            return "Reference";
        case AmfType::EcmaArray:
            return "ECMA array";
        case AmfType::ObjectEnd:
            return "Object end";
        case AmfType::StrictArray:
            return "Strict array";
        case AmfType::Date:
            return "Date";
        case AmfType::LongString:
            return "Long string";
        case AmfType::Unsupported:
            return "Unsupported";
        case AmfType::RecordSet:
            return "RecordSet";
        case AmfType::XmlDocument:
            return "XML document";
        case AmfType::TypedObject:
            return "Typed object";
        case AmfType::AvmPlus:
            return "AMF3";
    }
    return {};
}

std::string_view VerdictText(AmfVerdict verdict) {
    switch (verdict) {
        case AmfVerdict::Fails:
            return "AMF0 values that do not decode";
        case AmfVerdict::TooDeep:
            return "AMF0 values nested too deep to decode";
        case AmfVerdict::TooManyValues:
            return "more AMF0 values than are decoded";
        case AmfVerdict::Amf3:
            return "AMF3 values";
        case AmfVerdict::Decodes:
            return {};
    }
    return {};
}

FieldValue ValueOf(const AmfValue& value) {
    switch (value.type) {
        case AmfType::Number:
        case AmfType::Date:
            return value.number;
        case AmfType::Boolean:
            return value.boolean;
        case AmfType::EcmaArray:
        case AmfType::StrictArray:
            return std::int64_t{value.count};
        default:
            break;
    }
    if (value.isText() || value.type == AmfType::XmlDocument) return std::string(value.text);
    return std::monostate{};
}

// One value and what it holds, in a list of `sink`; `bytes` is the body, from file offset
// `offset`.
void Value(std::span<const std::uint8_t> bytes, std::int64_t offset, FieldSink sink,
           const AmfValue& value, std::string name) {
    std::string text(TypeName(value.type));
    if (value.type == AmfType::Date) text += ", time zone " + std::to_string(value.timeZone);
    // A value without a key (the body's own values) goes by its type.
    if (name.empty()) name = TypeName(value.type);
    FieldReader list(bytes, offset, sink);
    DissectField* field = list.Note(name, ValueOf(value), text, value.offset, value.size);
    if (field == nullptr) return;
    const FieldSink children = sink.Children(*field);
    for (std::size_t i = 0; i < value.children.size(); ++i) {
        const AmfValue& child = value.children[i];
        // A strict array's elements have no keys; an object's key may be empty.
        std::string childName = value.type == AmfType::StrictArray ? "[" + std::to_string(i) + "]"
                                : child.key.empty()                ? std::string("\"\"")
                                                                   : std::string(child.key);
        Value(bytes, offset, children, child, std::move(childName));
    }
}

}  // namespace

void ScriptData(FieldReader& r) {
    const std::span<const std::uint8_t> bytes = r.rest();
    if (bytes.empty()) return;
    const AmfDocument document(bytes.data(), bytes.size());
    std::size_t covered = 0;
    for (const AmfValue& value : document.values()) {
        Value(bytes, r.fileOffset(), r.sink(), value, std::string(value.key));
        covered = value.offset + value.size;
    }
    if (covered < bytes.size()) {
        const AmfVerdict verdict =
            document.decoded() ? document.check().verdict : document.decodedCheck().verdict;
        FieldReader list(bytes, r.fileOffset(), r.sink());
        list.Note("SCRIPTDATAVALUE", HexDigits(bytes.subspan(covered)),
                  std::string(VerdictText(verdict)), covered, bytes.size() - covered);
    }
    r.Advance(bytes.size());
}

}  // namespace engine::dissect
