#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/resource_strings.h"
#include "presentation/chart/timeline_chart.h"
#include "presentation/chart/timing_chart.h"
#include "presentation/texts/about_texts.h"
#include "presentation/texts/check_rows.h"
#include "presentation/texts/dissect_texts.h"
#include "presentation/texts/follow_texts.h"

namespace presentation {
namespace {

using engine::UiLanguage;

// Every text the window's menus, dialogs and charts ask the string table for, as the user reads
// it in each language.
struct TextCase {
    const char* label;
    std::function<std::string()> text;
    std::string_view english;
    std::string_view chinese;
};

std::string Cut() {
    engine::DissectField field;
    field.name = "nal_unit_type";
    field.text = engine::kCutShortText;
    field.cut = true;
    return DissectFieldLine(field);
}

std::string Bits() {
    engine::DissectField field;
    field.offset = 13;
    field.length = 1;
    field.bitOffset = 3;
    field.bitLength = 5;
    return DissectBytesText(field);
}

std::string Joined(const std::vector<std::string_view>& names) {
    std::string text;
    for (std::string_view name : names) text += std::string(text.empty() ? "" : "|") += name;
    return text;
}

std::string About() {
    const AboutTexts texts = AboutTextsOf(engine::CurrentUiLanguage());
    return std::string(texts.caption) + "|" + std::string(texts.nameAndVersion) + "|" +
           std::string(texts.author) + "|" + std::string(texts.maker) + "|" +
           UsageText(texts, "/") + "|" + std::string(texts.rights) + "|" +
           std::string(texts.closeButton);
}

std::string Timing(TimingSeries series) {
    const TimingChartTexts texts = TimingChartTextsOf(series);
    return std::string(texts.title) + "|" + std::string(texts.seriesTitle) + "|" +
           std::string(texts.bottomAxisTitle) + "|" + std::string(texts.leftAxisTitle);
}

std::string Timeline(TimelineChartKind kind) {
    const TimelineChartTexts texts = TimelineChartTextsOf(kind);
    return std::string(texts.title) + "|" + std::string(texts.leftAxisTitle) + "|" +
           Joined(TimelineSeriesNames(kind));
}

const TextCase kCases[] = {
    {"check menu", [] { return std::string(CheckMenuText()); }, "Check…", "检查…"},
    {"check title", [] { return std::string(CheckDialogTitle()); }, "Check", "检查"},
    {"check headers",
     [] {
         std::vector<std::string_view> headers;
         for (int column = 0; column < kCheckColumnCount; ++column)
             headers.push_back(CheckColumnHeader(column));
         return Joined(headers);
     },
     "Level|Code|Offset|Row|Message", "级别|代码|偏移|行|信息"},
    {"follow menu", [] { return std::string(FollowMenuText()); }, "Follow", "跟随"},
    {"dissect headers",
     [] {
         return Joined({DissectColumnHeader(0), DissectColumnHeader(1), DissectColumnHeader(2)});
     },
     "Field|Value|Bytes", "字段|值|字节"},
    {"dissect cut", Cut, "nal_unit_type: [the tag ends before this field]",
     "nal_unit_type: [标签在此字段之前结束]"},
    {"dissect bits", Bits, "13 +1, bits 3+5", "13 +1，位 3+5"},
    {"details menu", [] { return std::string(DetailsMenuText()); }, "Details…", "详细信息…"},
    {"details title", [] { return DetailsTitle(4); }, "Tag 4", "标签 4"},
    {"timeline menu", [] { return std::string(TimelineMenuText()); }, "Timeline…", "时间线…"},
    {"timeline title", [] { return std::string(TimelineDialogTitle()); }, "Timeline", "时间线"},
    {"timeline axis", [] { return std::string(TimelineTimeAxisTitle()); }, "media time (s)",
     "媒体时间 (s)"},
    {"bitrate", [] { return Timeline(TimelineChartKind::Bitrate); }, "Bitrate|kbit/s|video|audio",
     "码率|kbit/s|视频|音频"},
    {"frame rate", [] { return Timeline(TimelineChartKind::FrameRate); },
     "Frame rate and key frames|fps|frame rate|key frames", "帧率与关键帧|fps|帧率|关键帧"},
    {"drift", [] { return Timeline(TimelineChartKind::Drift); },
     "A/V drift (audio minus video)|ms|drift|threshold|-threshold",
     "音视频偏差（音频减视频）|ms|偏差|阈值|-阈值"},
    {"frame size", [] { return Timeline(TimelineChartKind::FrameSize); },
     "Mean frame size by frame type|bytes|I|P|B", "平均帧大小（按帧类型）|字节|I|P|B"},
    {"about", About,
     "About Tagora|Tagora, version 1.1|Author: the Tagora developers|Made by the Tagora "
     "project|Method of use : /1.Choose \"File Path\",open a FLV format file/2.Click \"Start\" "
     "/3.It "
     "also can split the audio and video stream in the flv file.|\u00a9 2026 Tagora|Close",
     "关于 Tagora|Tagora，1.1 版|作者：Tagora 开发者|出品：Tagora "
     "项目|使用方法：/1.选择“文件路径”，"
     "打开一个FLV文件。/2.单击“开始”/3.此外支持分离视频流和音频流|\u00a9 2026 Tagora|确定"},
    {"video chart", [] { return Timing(TimingSeries::Video); },
     "视频时间戳分析|videoanalysis|序号|值(ms)", "视频时间戳分析|videoanalysis|序号|值(ms)"},
    {"audio chart", [] { return Timing(TimingSeries::Audio); }, "音频时间戳分析|audio|序号|值(ms)",
     "音频时间戳分析|audio|序号|值(ms)"},
    {"capture messages",
     [] {
         using namespace engine::ids;
         return Joined({engine::ResourceString(kRtmpRunning),
                        engine::ResourceString(kRtmpStartFailed),
                        engine::ResourceString(kRtmpEnded), engine::ResourceString(kHttpRunning),
                        engine::ResourceString(kHttpFailed), engine::ResourceString(kHttpEnded)});
     },
     "rtmp流正在下载!|rtmpdump启动失败: |rtmp下载已结束!|http流正在下载!|http下载失败: "
     "|http下载已结束!",
     "rtmp流正在下载!|rtmpdump启动失败: |rtmp下载已结束!|http流正在下载!|http下载失败: "
     "|http下载已结束!"},
};

class CatalogueTexts : public ::testing::TestWithParam<TextCase> {
protected:
    void TearDown() override { engine::SetUiLanguage(UiLanguage::English); }
};

TEST_P(CatalogueTexts, InBothLanguages) {
    const TextCase& c = GetParam();
    engine::SetUiLanguage(UiLanguage::English);
    EXPECT_EQ(c.text(), c.english);
    engine::SetUiLanguage(UiLanguage::Chinese);
    EXPECT_EQ(c.text(), c.chinese);
}

INSTANTIATE_TEST_SUITE_P(Window, CatalogueTexts, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.label;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
});

TEST(Catalogue, IdsWithoutAStringAreEmpty) {
    EXPECT_EQ(engine::ResourceString(100), "");
    EXPECT_EQ(engine::ResourceString(110), "");
    EXPECT_EQ(engine::ResourceString(engine::ids::kRepairOverInput + 1), "");
    EXPECT_EQ(engine::ResourceString(-1), "");
}

}  // namespace
}  // namespace presentation
