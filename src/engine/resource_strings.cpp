#include "engine/resource_strings.h"

#include <atomic>
#include <iterator>

#include "engine/dissect_field.h"

namespace engine {
namespace {

struct Row {
    int id;
    std::string_view english;
    std::string_view chinese;
};

constexpr int kFirstId = 101;

// In id order and without holes, so a text is found by its index; 109 to 113 have no string.
constexpr Row kStrings[] = {
    {101, "About Tagora(&A)...", "关于 Orbanel(&A)..."},
    {102, "Number", "序号"},
    {103, "Type", "类型"},
    {104, "Datasize", "大小"},
    {105, "TimeStamp", "时间戳"},
    {106, "StreamID", "StreamID"},
    {107, "Video", "视频"},
    {108, "Audio", "音频"},
    {109, "", ""},
    {110, "", ""},
    {111, "", ""},
    {112, "", ""},
    {113, "", ""},
    {114, "Script Data", "Script数据"},
    {115, "Unknown", "未知"},
    {116, "Finish!", "完成！"},
    {117, "TagData First Byte", "TagData首字节"},
    {118, "Check…", "检查…"},
    {119, "Check", "检查"},
    {120, "Level", "级别"},
    {121, "Code", "代码"},
    {122, "Offset", "偏移"},
    {123, "Row", "行"},
    {124, "Message", "信息"},
    {125, "Follow", "跟随"},
    {126, "Save repaired copy…", "保存修复副本…"},
    {127, "Save repaired copy", "保存修复副本"},
    {128, "Repair", "修复"},
    {129, "Field", "字段"},
    {130, "Value", "值"},
    {131, "Bytes", "字节"},
    {132, kCutShortText, "标签在此字段之前结束"},
    {133, ", bits ", "，位 "},
    {134, "Timeline…", "时间线…"},
    {135, "Timeline", "时间线"},
    {136, "Bitrate", "码率"},
    {137, "kbit/s", "kbit/s"},
    {138, "Frame rate and key frames", "帧率与关键帧"},
    {139, "fps", "fps"},
    {140, "A/V drift (audio minus video)", "音视频偏差（音频减视频）"},
    {141, "ms", "ms"},
    {142, "Mean frame size by frame type", "平均帧大小（按帧类型）"},
    {143, "bytes", "字节"},
    {144, "media time (s)", "媒体时间 (s)"},
    {145, "video", "视频"},
    {146, "audio", "音频"},
    {147, "frame rate", "帧率"},
    {148, "key frames", "关键帧"},
    {149, "drift", "偏差"},
    {150, "threshold", "阈值"},
    {151, "-threshold", "-阈值"},
    {152, "About Tagora", "关于 Tagora"},
    // Shown as it is: an ampersand in it is no mnemonic.
    {153, "Tagora, version 1.1", "Tagora，1.1 版"},
    {154, "Author: the Tagora developers", "作者：Tagora 开发者"},
    {155, "Made by the Tagora project", "出品：Tagora 项目"},
    {156, "Method of use : ", "使用方法："},
    {157, "1.Choose \"File Path\",open a FLV format file", "1.选择“文件路径”，打开一个FLV文件。"},
    {158, "2.Click \"Start\" ", "2.单击“开始”"},
    {159, "3.It also can split the audio and video stream in the flv file.",
     "3.此外支持分离视频流和音频流"},
    {160, "\u00a9 2026 Tagora", "\u00a9 2026 Tagora"},
    {161, "Close", "确定"},
    // The timing charts have one text in both languages.
    {162, "视频时间戳分析", "视频时间戳分析"},
    {163, "videoanalysis", "videoanalysis"},
    {164, "音频时间戳分析", "音频时间戳分析"},
    {165, "audio", "audio"},
    {166, "序号", "序号"},
    {167, "值(ms)", "值(ms)"},
    // So do the capture's messages.
    {168, "rtmp流正在下载!", "rtmp流正在下载!"},
    {169, "rtmpdump启动失败: ", "rtmpdump启动失败: "},
    {170, "rtmp下载已结束!", "rtmp下载已结束!"},
    {171, "http流正在下载!", "http流正在下载!"},
    {172, "http下载失败: ", "http下载失败: "},
    {173, "http下载已结束!", "http下载已结束!"},
    {174, "Details…", "详细信息…"},
    {175, "Tag ", "标签 "},
    {176, "The selection holds ", "选中的内容有 "},
    {177, " characters, too many to copy: at most ", " 个字符，太多，无法复制：一次最多可复制 "},
    {178, " characters can be copied at once.", " 个字符。"},
    {179, "The file was cut after the analysis: this tag's bytes are no longer in it!",
     "文件在分析后被截短：此tag的字节已不在文件中!"},
    {180, "The file changed after the analysis: bytes beyond its current end are not shown!",
     "文件在分析后已改变：其当前末尾之后的字节不再显示!"},
    {181, "Reading the file failed: this tag's bytes could not be loaded!",
     "读取文件失败：无法载入此tag的字节!"},
    {182, "Not enough memory: this tag's bytes could not be loaded!",
     "内存不足：无法载入此tag的字节!"},
    {183, " error(s), ", " 个错误，"},
    {184, " warning(s)", " 个警告"},
    {185, "error", "错误"},
    {186, "warning", "警告"},
    {187, "info", "信息"},
    {188, " change(s): ", " 处修改：已修复 "},
    {189, " error(s), ", " 个错误、"},
    {190, " warning(s) mended", " 个警告"},
    {191, "written: ", "已写入: "},
    {192, "nothing written: ", "未写入: "},
    {193, " is the input file: the repair never writes over its input",
     " 是输入文件：修复从不覆盖其输入"},
};

constexpr bool InIdOrder() {
    int expected = kFirstId;
    for (const Row& row : kStrings) {
        if (row.id != expected++) return false;
    }
    return true;
}
static_assert(InIdOrder(), "the string table is indexed by id");

std::atomic<UiLanguage> g_language{UiLanguage::English};

}  // namespace

void SetUiLanguage(UiLanguage language) {
    // Relaxed order is enough: the flag publishes no other data, as the table is constant.
    g_language.store(language, std::memory_order_relaxed);
}

UiLanguage CurrentUiLanguage() {
    return g_language.load(std::memory_order_relaxed);
}

std::string_view ResourceString(int id, UiLanguage language) {
    const int index = id - kFirstId;
    if (index < 0 || index >= static_cast<int>(std::size(kStrings))) return {};
    const Row& row = kStrings[index];
    return language == UiLanguage::Chinese ? row.chinese : row.english;
}

std::string_view ResourceString(int id) {
    return ResourceString(id, CurrentUiLanguage());
}

}  // namespace engine
