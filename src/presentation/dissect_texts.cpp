#include "presentation/dissect_texts.h"

#include <array>
#include <charconv>

#include "engine/resource_strings.h"

namespace presentation {
namespace {

bool Chinese() {
    return engine::CurrentUiLanguage() == engine::UiLanguage::Chinese;
}

}  // namespace

std::string_view DissectColumnHeader(int column) {
    static constexpr std::array<std::string_view, kDissectColumnCount> kEnglish = {"Field", "Value",
                                                                                   "Bytes"};
    static constexpr std::array<std::string_view, kDissectColumnCount> kChinese = {"字段", "值",
                                                                                   "字节"};
    if (column < 0 || column >= kDissectColumnCount) return {};
    return Chinese() ? kChinese[column] : kEnglish[column];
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

std::string DissectFieldLine(const engine::DissectField& field) {
    if (field.cut) {
        return field.name + ": [" +
               (Chinese() ? std::string("标签在此字段之前结束") : std::string(field.text)) + "]";
    }
    std::string line = field.name;
    const std::string value = DissectValueText(field.value);
    if (!value.empty()) line += ": " + value;
    if (!field.text.empty()) line += value.empty() ? ": " + field.text : " (" + field.text + ")";
    return line;
}

std::string DissectBytesText(const engine::DissectField& field) {
    std::string text = std::to_string(field.offset) + " +" + std::to_string(field.length);
    if (field.bitLength > 0) {
        text += Chinese() ? "，位 " : ", bits ";
        text += std::to_string(field.bitOffset) + "+" + std::to_string(field.bitLength);
    }
    return text;
}

}  // namespace presentation
