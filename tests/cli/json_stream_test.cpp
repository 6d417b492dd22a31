// JsonStream against RapidJSON's writer: the same calls give the same bytes.

#include "cli/json_stream.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// What `calls` writes through JsonStream into a temporary FILE.
template <class Calls>
std::string Streamed(Calls calls) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    {
        cli::JsonStream stream(file);
        calls(stream);
        EXPECT_TRUE(stream.Flush());
    }
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

template <class Calls>
std::string RapidJson(Calls calls) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    calls(writer);
    return {buffer.GetString(), buffer.GetSize()};
}

TEST(JsonStream, TextsEscapedAsRapidJsonEscapesThem) {
    std::string everyByte;
    for (int c = 0; c < 256; ++c) everyByte.push_back(static_cast<char>(c));
    // Runs of eight plain bytes with the byte to escape at each place of a word, UTF-8, an
    // empty text and one longer than the stream's buffer.
    const std::vector<std::string> texts = {
        everyByte,
        "",
        "plain text of more than eight bytes",
        "\"quoted\" and back\\slash",
        "abcdefg\x01hijklmn\x1Fopqrstu\x7F",
        "12345678\"2345678\\23456789\t",
        "\xe8\xa7\x86\xe9\xa2\x91 video \xf0\x9f\x8e\xac",
        std::string(3 << 20, 'x') + "\n" + std::string(5, '"'),
    };
    for (const std::string& text : texts) {
        const auto calls = [&text](auto& w) {
            w.StartObject();
            w.Key(text.data(), static_cast<rapidjson::SizeType>(text.size()));
            w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
            w.EndObject();
        };
        EXPECT_EQ(Streamed(calls), RapidJson(calls)) << text.substr(0, 40);
    }
}

TEST(JsonStream, NumbersLiteralsAndNestingAsRapidJsonWritesThem) {
    const auto calls = [](auto& w) {
        w.StartArray();
        w.StartArray();
        w.EndArray();
        w.StartObject();
        w.EndObject();
        w.StartObject();
        w.Key("a", 1);
        w.Int(std::numeric_limits<int>::min());
        w.Key("b", 1);
        w.Uint(std::numeric_limits<unsigned>::max());
        w.Key("c", 1);
        w.Int64(std::numeric_limits<std::int64_t>::min());
        w.Key("d", 1);
        w.Uint64(std::numeric_limits<std::uint64_t>::max());
        w.Key("e", 1);
        w.Null();
        w.Key("f", 1);
        w.Bool(true);
        w.Key("g", 1);
        w.StartArray();
        for (int i = -3; i < 3; ++i) {
            w.StartArray();
            w.Int(i);
            w.Bool(false);
            w.EndArray();
        }
        w.EndArray();
        w.EndObject();
        w.Int(0);
        w.EndArray();
    };
    EXPECT_EQ(Streamed(calls), RapidJson(calls));
}

TEST(JsonStream, FlushFailsWhenTheFileCannotBeWritten) {
    std::FILE* file = std::fopen("/dev/full", "w");
    ASSERT_NE(file, nullptr);
    std::setvbuf(file, nullptr, _IONBF, 0);
    {
        cli::JsonStream stream(file);
        stream.String("x", 1);
        EXPECT_FALSE(stream.Flush());
    }
    std::fclose(file);
}

}  // namespace
