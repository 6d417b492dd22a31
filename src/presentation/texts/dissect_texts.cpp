#include "presentation/texts/dissect_texts.h"

#include <array>
#include <charconv>

#include "engine/resource_strings.h"

namespace presentation {

std::string_view DissectColumnHeader(int column) {
    static constexpr std::array<int, kDissectColumnCount> kHeaders = {
        engine::ids::kDissectColumnField, engine::ids::kDissectColumnValue,
        engine::ids::kDissectColumnBytes};
    if (column < 0 || column >= kDissectColumnCount) return {};
    return engine::ResourceString(kHeaders[column]);
}

std::string DissectValueText(const engine::FieldValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (const auto* real = std::get_if<double>(&value)) {
        char digits[32];
        const auto result = std::to_chars(digits, digits + sizeof digits, *real);
        return std::string(digits, result.ptr);
    }
    if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "true" : "false";
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return {};
}

std::string_view DetailsMenuText() {
    return engine::ResourceString(engine::ids::kDetailsMenu);
}

std::string DetailsTitle(std::int32_t row) {
    return std::string(engine::ResourceString(engine::ids::kDetailsTitle)) + std::to_string(row);
}

std::string DissectValueCell(const engine::DissectField& field) {
    if (field.cut) {
        // The engine cuts a field with one English text, which the catalogue holds translated.
        return "[" + std::string(engine::ResourceString(engine::ids::kDissectCutShort)) + "]";
    }
    const std::string value = DissectValueText(field.value);
    if (field.text.empty()) return value;
    return value.empty() ? field.text : value + " (" + field.text + ")";
}

std::string DissectFieldLine(const engine::DissectField& field) {
    const std::string value = DissectValueCell(field);
    return value.empty() ? field.name : field.name + ": " + value;
}

std::string DissectBytesText(const engine::DissectField& field) {
    std::string text = std::to_string(field.offset) + " +" + std::to_string(field.length);
    if (field.bitLength > 0) {
        text += engine::ResourceString(engine::ids::kDissectBits);
        text += std::to_string(field.bitOffset) + "+" + std::to_string(field.bitLength);
    }
    return text;
}

}  // namespace presentation
