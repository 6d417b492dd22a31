#include "cli/tag_output.h"

#include <rapidjson/filewritestream.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "cli/utf8_text.h"
#include "engine/dissect.h"
#include "presentation/tag_dissection.h"
#include "presentation/texts/dissect_texts.h"

namespace cli {
namespace {

using Writer = rapidjson::Writer<rapidjson::FileWriteStream>;

constexpr std::size_t kIndent = 4;
// Where the bytes column starts, unless a line is longer.
constexpr std::size_t kBytesColumn = 64;

void TextLines(std::string& out, const std::vector<engine::DissectField>& fields,
               std::size_t depth) {
    for (const engine::DissectField& field : fields) {
        std::string line(depth * kIndent, ' ');
        line += presentation::DissectFieldLine(field);
        // The file's texts (AMF strings) may be any bytes; the output stays UTF-8.
        if (!IsValidUtf8(line)) line = ToValidUtf8(line);
        const std::string bytes = "[" + presentation::DissectBytesText(field) + "]";
        line.append(line.size() < kBytesColumn ? kBytesColumn - line.size() : 1, ' ');
        out += line + bytes + "\n";
        TextLines(out, field.fields, depth + 1);
    }
}

void Text(Writer& w, std::string_view text) {
    if (IsValidUtf8(text)) {
        w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    } else {
        const std::string valid = ToValidUtf8(text);
        w.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
    }
}

void Fields(Writer& w, const std::vector<engine::DissectField>& fields) {
    w.StartArray();
    for (const engine::DissectField& field : fields) {
        w.StartObject();
        w.Key("name");
        Text(w, field.name);
        w.Key("value");
        if (const auto* number = std::get_if<std::int64_t>(&field.value)) {
            w.Int64(*number);
        } else if (const auto* real = std::get_if<double>(&field.value)) {
            w.Double(*real);
        } else if (const auto* flag = std::get_if<bool>(&field.value)) {
            w.Bool(*flag);
        } else if (const auto* text = std::get_if<std::string>(&field.value)) {
            Text(w, *text);
        } else {
            w.Null();
        }
        if (!field.text.empty()) {
            w.Key("text");
            Text(w, field.text);
        }
        w.Key("offset");
        w.Int64(field.offset);
        w.Key("length");
        w.Uint(field.length);
        if (field.bitLength > 0) {
            w.Key("bitOffset");
            w.Uint(field.bitOffset);
            w.Key("bitLength");
            w.Uint(field.bitLength);
        }
        if (field.cut) {
            w.Key("cut");
            w.Bool(true);
        }
        if (!field.fields.empty()) {
            w.Key("fields");
            Fields(w, field.fields);
        }
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

HexOutput WriteRowTag(std::FILE* out, const presentation::AnalysisSession& session,
                      presentation::SessionListener& listener, std::int32_t row, bool json,
                      std::string_view file) {
    const presentation::RowReader read =
        [&](std::int32_t r) -> std::optional<presentation::RowBytes> {
        presentation::RowBytes out;
        if (!ReadRowBytes(session, listener, r, out.bytes, out.begin)) return std::nullopt;
        return out;
    };
    const std::optional<std::vector<engine::DissectField>> dissected =
        presentation::DissectRow(session.rows(), row, read);
    if (!dissected) return HexOutput::Refused;
    const std::vector<engine::DissectField>& fields = *dissected;
    const std::uint64_t begin = static_cast<std::uint64_t>(fields.front().offset);

    if (!json) {
        std::string text;
        TextLines(text, fields, 0);
        std::fwrite(text.data(), 1, text.size(), out);
        return Flushed(out) ? HexOutput::Written : HexOutput::WriteFailed;
    }
    std::vector<char> buffer(1 << 16);
    rapidjson::FileWriteStream stream(out, buffer.data(), buffer.size());
    Writer w(stream);
    w.StartObject();
    w.Key("file");
    Text(w, file);
    w.Key("row");
    w.Int(row);
    w.Key("begin");
    w.Uint64(begin);
    w.Key("end");
    w.Int64(session.parser().segments()[session.SegmentIndexOfRow(row)].endPos);
    w.Key("fields");
    Fields(w, fields);
    w.EndObject();
    stream.Put('\n');
    stream.Flush();
    return Flushed(out) ? HexOutput::Written : HexOutput::WriteFailed;
}

}  // namespace cli
