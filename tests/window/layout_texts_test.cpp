// The texts of the window's own messages in each layout: a table of the English texts and the
// Chinese layout's for the copy refusal, the messages of a file cut or changed after the
// analysis, the repair's outcome, counts and refusal, the findings' counts and level names; then
// the window showing them in the Chinese layout.

#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/check/check_finding.h"
#include "presentation/hex/copy_texts.h"
#include "presentation/hex/hex_loader.h"
#include "presentation/texts/check_rows.h"
#include "repair/repair_texts.h"
#include "test_files.h"
#include "window_test_support.h"

namespace {

using presentation::testing::AppendTagData;
using presentation::testing::TempFolder;
using windowtest::LanguageScope;
using windowtest::MakeWindow;
using windowtest::MessageRecorder;

repair::RepairResult Written() {
    repair::RepairResult result;
    result.written = true;
    result.outputs = {"/tmp/out.flv"};
    result.changes = {{engine::CheckLevel::Error, "E301", 55, engine::kNoRow, "back"},
                      {engine::CheckLevel::Warning, "W105", 4, engine::kNoRow, "flags"},
                      {engine::CheckLevel::Warning, "W701", 13, engine::kNoRow, "duration"}};
    return result;
}

repair::RepairResult Refused() {
    repair::RepairResult result;
    result.overInput = "/tmp/in.flv";
    result.error = repair::OverInputText(result.overInput);
    return result;
}

struct TextCase {
    const char* name;
    std::function<std::string()> text;
    std::string english;
    std::string chinese;
};

TEST(LayoutTexts, EachTextInBothLayouts) {
    using presentation::HexMessageText;
    const TextCase cases[] = {
        {"copy refusal", [] { return presentation::CopyRefusedMessage(75'000'000, 67'108'864); },
         "The selection holds 75,000,000 characters, too many to copy: at most 67,108,864 "
         "characters can be copied at once.",
         "选中的内容有 75,000,000 个字符，太多，无法复制：一次最多可复制 67,108,864 个字符。"},
        {"file cut", [] { return std::string(HexMessageText(presentation::kHexFileCutMessage)); },
         "The file was cut after the analysis: this tag's bytes are no longer in it!",
         "文件在分析后被截短：此tag的字节已不在文件中!"},
        {"file changed",
         [] { return std::string(HexMessageText(presentation::kHexFileChangedMessage)); },
         "The file changed after the analysis: bytes beyond its current end are not shown!",
         "文件在分析后已改变：其当前末尾之后的字节不再显示!"},
        {"read failed",
         [] { return std::string(HexMessageText(presentation::kHexReadFailedMessage)); },
         "Reading the file failed: this tag's bytes could not be loaded!",
         "读取文件失败：无法载入此tag的字节!"},
        {"out of memory",
         [] { return std::string(HexMessageText(presentation::kHexOutOfMemoryMessage)); },
         "Not enough memory: this tag's bytes could not be loaded!",
         "内存不足：无法载入此tag的字节!"},
        {"open failed, a text of the original in both",
         [] { return std::string(HexMessageText(presentation::kHexOpenFailedMessage)); },
         "Failed to open files!", "Failed to open files!"},
        {"repair written", [] { return repair::RepairMessageText(Written()); },
         "written: /tmp/out.flv\n3 change(s): 1 error(s), 2 warning(s) mended",
         "已写入: /tmp/out.flv\n3 处修改：已修复 1 个错误、2 个警告"},
        {"repair refused", [] { return repair::RepairMessageText(Refused()); },
         "nothing written: /tmp/in.flv is the input file: the repair never writes over its input",
         "未写入: /tmp/in.flv 是输入文件：修复从不覆盖其输入"},
        {"repair counts",
         [] { return repair::RepairCountsText(Written(), engine::CurrentUiLanguage()); },
         "3 change(s): 1 error(s), 2 warning(s) mended", "3 处修改：已修复 1 个错误、2 个警告"},
        {"findings counts",
         [] { return presentation::CheckSummaryText(2, 5, engine::CurrentUiLanguage()); },
         "2 error(s), 5 warning(s)", "2 个错误，5 个警告"},
        {"level error",
         [] { return std::string(presentation::CheckLevelText(engine::CheckLevel::Error)); },
         "error", "错误"},
        {"level warning",
         [] { return std::string(presentation::CheckLevelText(engine::CheckLevel::Warning)); },
         "warning", "警告"},
        {"level info",
         [] { return std::string(presentation::CheckLevelText(engine::CheckLevel::Info)); }, "info",
         "信息"},
    };
    for (const TextCase& c : cases) {
        {
            LanguageScope english(engine::UiLanguage::English);
            EXPECT_EQ(c.text(), c.english) << c.name;
        }
        LanguageScope chinese(engine::UiLanguage::Chinese);
        EXPECT_EQ(c.text(), c.chinese) << c.name;
    }
}

// What vexlor-cli prints stays English whatever the layout: its reports are a contract.
TEST(LayoutTexts, TheCommandLinesCountsStayEnglish) {
    LanguageScope chinese(engine::UiLanguage::Chinese);
    EXPECT_EQ(presentation::CheckSummaryText(2, 5), "2 error(s), 5 warning(s)");
    EXPECT_EQ(repair::RepairCountsText(Written()), "3 change(s): 1 error(s), 2 warning(s) mended");
    EXPECT_EQ(repair::RepairOutcomeText(Refused()),
              "nothing written: /tmp/in.flv is the input file: the repair never writes over its "
              "input");
}

TEST(LayoutTexts, TheChineseWindowShowsThem) {
    LanguageScope chinese(engine::UiLanguage::Chinese);
    TempFolder folder;
    MessageRecorder messages;
    auto window = MakeWindow(folder.path());
    window->OnCopyRefused(75'000'000);
    window->OnHexFileChanged();
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(messages.texts()[0].toStdString(),
              presentation::CopyRefusedMessage(75'000'000, hexview::HexView::kMaxCopyCharacters));
    EXPECT_TRUE(messages.texts()[0].startsWith("选中的内容有 75,000,000 个字符"));
    EXPECT_EQ(messages.texts()[1], "文件在分析后已改变：其当前末尾之后的字节不再显示!");
}

}  // namespace
