// The JSON of the analysis, of --check, of --summary and of --repair against the schemas shipped in
// docs/, and the same JSON whatever the locale and configure.ini choose.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/schema.h>
#include <rapidjson/stringbuffer.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "cli_fixtures.h"
#include "cli_runner.h"

namespace clitest {
namespace {

using flvtest::Bytes;

rapidjson::SchemaDocument LoadSchema(const char* name) {
    std::ifstream in(std::string(TAGORA_DOCS_DIR) + "/" + name);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.HasParseError())
        << name << ": " << rapidjson::GetParseError_En(document.GetParseError());
    return rapidjson::SchemaDocument(document);
}

// Empty when `json` parses and the schema holds for it; otherwise where and why not.
std::string Violation(const rapidjson::SchemaDocument& schema, const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.c_str());
    if (document.HasParseError()) return "not JSON: " + json.substr(0, 200);
    rapidjson::SchemaValidator validator(schema);
    if (document.Accept(validator)) return {};
    rapidjson::StringBuffer schemaPlace;
    rapidjson::StringBuffer documentPlace;
    validator.GetInvalidSchemaPointer().StringifyUriFragment(schemaPlace);
    validator.GetInvalidDocumentPointer().StringifyUriFragment(documentPlace);
    return std::string(validator.GetInvalidSchemaKeyword()) + " of " + schemaPlace.GetString() +
           " fails at " + documentPlace.GetString();
}

struct SchemaCase {
    const char* name;
    Bytes file;  // empty: made by ffmpeg
    std::vector<std::string> options;
    const char* schema;
    int status;
};

void PrintTo(const SchemaCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes HeaderFailedThenUnknownTag() {
    flvtest::FileHeaderFields fields;
    fields.signature = "FLX";
    return flvtest::Concat(
        {flvtest::FileHeader(fields), flvtest::Tag(9, {0x22, 0, 1}, 0), flvtest::Tag(10, {1}, 0)});
}

// A script tag without fields, then more audio and video tags than the limit lists.
Bytes Limited() {
    Bytes file =
        flvtest::Concat({flvtest::FileHeader(), flvtest::ScriptTag(flvtest::amf::OnMetaData({}))});
    for (std::uint32_t i = 0; i < 5100; ++i) {
        file = flvtest::Concat({file, i % 2 == 0 ? flvtest::Tag(9, {0x22, 0, 1}, i * 20)
                                                 : flvtest::Tag(8, {0x2E, 0xFF, 0xFB}, i * 20)});
    }
    return file;
}

class JsonSchemaTest : public ::testing::TestWithParam<SchemaCase> {};

TEST_P(JsonSchemaTest, SameUnderEveryLocaleAndValid) {
    const SchemaCase& c = GetParam();
    CliInstall cli;
    std::string path = (cli.folder() / "in.flv").string();
    if (c.file.empty()) {
        if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is needed to make the file";
        const RunResult made = MakeFfmpegFlv(path);
        ASSERT_EQ(made.status, 0) << made.err;
    } else {
        path = cli.write("in.flv", c.file).string();
    }
    std::vector<std::string> args = c.options;
    args.push_back(path);

    const RunResult plain = cli.run(args, {"LANG=C"});
    EXPECT_EQ(plain.status, c.status) << plain.err;
    EXPECT_EQ(Violation(LoadSchema(c.schema), plain.out), "");
    const RunResult chinese = cli.run(args, {"LANG=zh_CN.UTF-8"});
    EXPECT_EQ(chinese.out, plain.out);
    // The window's own choice of language leaves the JSON alone too.
    cli.writeConfigureIni("[Settings]\nlanguage=Chinese\n");
    EXPECT_EQ(cli.run(args).out, plain.out);
}

INSTANTIATE_TEST_SUITE_P(
    Files, JsonSchemaTest,
    ::testing::Values(
        SchemaCase{"built file", MetadataFlv(), {"--json"}, "analysis.schema.json", 0},
        SchemaCase{"ffmpeg file", {}, {"--json", "--no-limit"}, "analysis.schema.json", 0},
        SchemaCase{"header failed, unknown tag",
                   HeaderFailedThenUnknownTag(),
                   {"--json"},
                   "analysis.schema.json",
                   2},
        SchemaCase{"limited", Limited(), {"--json"}, "analysis.schema.json", 0},
        SchemaCase{
            "check of a built file", MetadataFlv(), {"--check", "--json"}, "check.schema.json", 0},
        SchemaCase{"check of a broken file",
                   HeaderFailedThenUnknownTag(),
                   {"--check", "--json"},
                   "check.schema.json",
                   2},
        SchemaCase{"summary of a built file",
                   MetadataFlv(),
                   {"--summary", "--json"},
                   "summary.schema.json",
                   0},
        SchemaCase{
            "summary of an ffmpeg file", {}, {"--summary", "--json"}, "summary.schema.json", 0},
        SchemaCase{"summary of a broken file",
                   HeaderFailedThenUnknownTag(),
                   {"--summary", "--json"},
                   "summary.schema.json",
                   2},
        SchemaCase{"repair of a built file",
                   MetadataFlv(),
                   {"--repair", "repaired.flv", "--json"},
                   "repair.schema.json",
                   0},
        SchemaCase{"repair of an ffmpeg file",
                   {},
                   {"--repair", "repaired.flv", "--split", "--json"},
                   "repair.schema.json",
                   0}));

// The texts --lang zh asks for fit the schema as well.
TEST(JsonSchema, ChineseTextsAreValid) {
    CliInstall cli;
    const RunResult result =
        cli.run({"--lang=zh", "--json", cli.write("a.flv", HeaderFailedThenUnknownTag()).string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.out.find("视频"), std::string::npos);
    const rapidjson::SchemaDocument schema = LoadSchema("analysis.schema.json");
    EXPECT_EQ(Violation(schema, result.out), "");
    // The schema is in force: a key of the wrong type fails it.
    std::string wrong = result.out;
    wrong.replace(wrong.find("\"limited\":false"), 15, "\"limited\":0");
    EXPECT_NE(Violation(schema, wrong), "");
}

// Every line --follow --json writes is one object of the follow's schema, and the last one ends
// the analysis or the check.
TEST(JsonSchema, FollowLinesAreValid) {
    CliInstall cli;
    const std::string path = cli.write("a.flv", HeaderFailedThenUnknownTag()).string();
    const rapidjson::SchemaDocument schema = LoadSchema("follow.schema.json");
    struct Form {
        std::vector<std::string> args;
        const char* lastKey;
    };
    for (const Form& form :
         {Form{{"--follow", "--idle", "1", "--json", path}, "statistics"},
          Form{{"--check", "--follow", "--idle", "1", "--json", path}, "errors"}}) {
        const RunResult result = cli.run(form.args);
        EXPECT_EQ(result.status, 2) << result.err;
        const std::vector<std::string> lines = Lines(result.out);
        ASSERT_GT(lines.size(), 1u);
        for (const std::string& line : lines) EXPECT_EQ(Violation(schema, line), "") << line;
        EXPECT_NE(lines.back().find(form.lastKey), std::string::npos);
    }
    EXPECT_NE(Violation(schema, "{\"limited\":0}"), "");
}

}  // namespace
}  // namespace clitest
