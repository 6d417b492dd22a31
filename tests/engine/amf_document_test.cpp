// The decoded script tag body: each value with its type, key, place and length in the body, as a
// dissection shows it, and the one document the walk hands to every observer.
#include "engine/amf_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_test_support.h"

using namespace flvtest;
using engine::AmfDocument;
using engine::AmfType;
using engine::AmfValue;
using engine::AmfVerdict;

namespace {

// One line a value: depth, type marker, key, offset, size.
void Describe(const AmfValue& value, int depth, std::vector<std::string>& out) {
    out.push_back(std::to_string(depth) + " " + std::to_string(static_cast<int>(value.type)) +
                  " '" + std::string(value.key) + "' " + std::to_string(value.offset) + " " +
                  std::to_string(value.size));
    for (const AmfValue& child : value.children) Describe(child, depth + 1, out);
}

std::vector<std::string> Tree(const AmfDocument& document) {
    std::vector<std::string> out;
    for (const AmfValue& value : document.values()) Describe(value, 0, out);
    return out;
}

// onMetaData by its name, plain or as a server stores what it relays.
TEST(AmfDocument, OnMetaDataPlainOrAfterSetDataFrame) {
    const Bytes values = amf::EcmaArray({{"duration", amf::Number(10)}});
    const struct {
        Bytes body;
        bool onMetaData;
    } cases[] = {
        {Concat({amf::String("onMetaData"), values}), true},
        {Concat({amf::String("@setDataFrame"), amf::String("onMetaData"), values}), true},
        {Concat({amf::String("@setDataFrame"), values}), false},
        {Concat({amf::String("@setDataFrame"), amf::String("onTextData"), values}), false},
        {Concat({amf::String("onCuePoint"), values}), false},
        {Concat({values, amf::String("onMetaData")}), false},
    };
    for (const auto& c : cases) {
        const AmfDocument document(c.body.data(), c.body.size());
        EXPECT_EQ(document.isOnMetaData(), c.onMetaData) << c.body.size();
    }
}

TEST(AmfDocument, EveryValueKnowsItsTypeKeyAndBytes) {
    const Bytes longString = Concat({Bytes{0x0C, 0x00, 0x00, 0x00, 0x02}, Text("ok")});
    const Bytes date = {0x0B, 0x42, 0x77, 0, 0, 0, 0, 0, 0, 0xFF, 0xC4};
    const Bytes body = Concat({
        amf::String("onMetaData"),  // 0: 13 bytes
        amf::EcmaArray({
            // 13: marker, count 4 bytes
            {"w", amf::Number(640)},                                    // 18: 2+1+1+8
            {"on", amf::Boolean(true)},                                 // 30: 2+2+1+1
            {"s", longString},                                          // 36: 2+1+7
            {"d", date},                                                // 46: 2+1+11
            {"list", amf::StrictArray({amf::Number(1), amf::Null()})},  // 60: 2+4+5+9+1
            {"o", amf::Object({{"x", amf::String("y")}})},              // 81: 2+1+1+(3+1+3)+3
        }),
    });
    const AmfDocument document(body.data(), body.size());
    ASSERT_TRUE(document.decoded());
    EXPECT_EQ(document.check().verdict, AmfVerdict::Decodes);
    EXPECT_TRUE(document.isOnMetaData());
    EXPECT_EQ(Tree(document), (std::vector<std::string>{
                                  "0 2 '' 0 13",
                                  "0 8 '' 13 " + std::to_string(body.size() - 13),
                                  "1 0 'w' 18 12",
                                  "1 1 'on' 30 6",
                                  "1 12 's' 36 10",
                                  "1 11 'd' 46 14",
                                  "1 10 'list' 60 21",
                                  "2 0 '' 71 9",
                                  "2 5 '' 80 1",
                                  "1 3 'o' 81 14",
                                  "2 2 'x' 85 7",
                              }));
    const AmfValue& array = document.values()[1];
    EXPECT_EQ(array.count, 6u);
    EXPECT_EQ(array.find("w")->number, 640);
    EXPECT_TRUE(array.find("on")->boolean);
    EXPECT_TRUE(array.find("s")->isText());
    EXPECT_EQ(array.find("s")->text, "ok");
    EXPECT_EQ(array.find("d")->timeZone, -60);
    EXPECT_EQ(array.find("list")->count, 2u);
    EXPECT_EQ(array.find("o")->find("x")->text, "y");
    EXPECT_EQ(array.find("missing"), nullptr);
    EXPECT_EQ(document.firstObject(0, true), &array);
    EXPECT_EQ(document.firstObject(0, false), nullptr);
}

// What the guard keeps from librtmp is not decoded; the values before an AMF3 switch are.
TEST(AmfDocument, OnlyWhatTheGuardLetsThroughIsDecoded) {
    const Bytes metaData = amf::OnMetaData({{"width", amf::Number(640)}});
    const Bytes amf3 = {0x11, 0x0A, 0x0B, 0x01, 0x09, 0xFF, 0xFF};
    struct Case {
        Bytes body;
        AmfVerdict whole;
        bool decoded;
        std::size_t values;
    } cases[] = {
        {metaData, AmfVerdict::Decodes, true, 2},
        {Concat({metaData, amf3}), AmfVerdict::Amf3, true, 2},
        {amf3, AmfVerdict::Amf3, false, 0},
        {{0x02, 0x00}, AmfVerdict::Fails, false, 0},
        {Concat({metaData, Bytes{0x07, 0x00, 0x01}}), AmfVerdict::Fails, false, 0},
    };
    for (const Case& c : cases) {
        const AmfDocument document(c.body.data(), c.body.size());
        EXPECT_EQ(document.check().verdict, c.whole) << ::testing::PrintToString(c.body);
        EXPECT_EQ(document.decoded(), c.decoded) << ::testing::PrintToString(c.body);
        EXPECT_EQ(document.values().size(), c.values) << ::testing::PrintToString(c.body);
        // The check and the repair take onMetaData only from a body decoded whole.
        EXPECT_EQ(document.isOnMetaData(), c.whole == AmfVerdict::Decodes);
    }
}

// An observer that keeps what each tag's document said while it was shown.
class ScriptObserver : public engine::TagObserver {
public:
    void OnFileHeader(const std::uint8_t*, std::size_t) override {}
    void OnTag(const engine::ObservedTag& tag) override {
        seen.push_back(tag.script == nullptr ? "none"
                       : tag.script->isOnMetaData()
                           ? "onMetaData " + std::to_string(tag.script->values().size())
                           : "script " + std::to_string(tag.script->values().size()));
    }
    void OnTagFault(std::int64_t, const std::uint8_t*, engine::TagFault, std::int64_t) override {}
    void OnTrailingBytes(std::int64_t, std::size_t) override {}
    void OnSkipped(std::int64_t, std::int64_t, bool) override {}
    void OnWalkEnd(engine::WalkEnd, std::int64_t) override {}
    std::vector<std::string> seen;
};

TEST(AmfDocument, TheWalkHandsEachScriptTagsDocumentToItsObserver) {
    const Bytes file = Concat({
        FileHeader(),
        ScriptTag(amf::OnMetaData({{"width", amf::Number(640)}})),
        AudioTag(0x2E, {1}, 3),
        ScriptTag(Concat({amf::String("onCuePoint"), amf::Object({{"t", amf::Number(1)}})}), 5),
        VideoTag(0x12, Bytes(4, 0), 6),
    });
    TempDir dir;
    WriteFile(dir.file("cue.flv"), file);
    engine::FlvParser parser;
    RecordingListener listener;
    ScriptObserver observer;
    parser.ParseFLVFile(dir.file("cue.flv"), {}, listener, &observer);
    EXPECT_EQ(observer.seen,
              (std::vector<std::string>{"onMetaData 2", "none", "script 2", "none"}));
    EXPECT_EQ(parser.state().metaData.width, 640);
}

}  // namespace
