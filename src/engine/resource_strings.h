#pragma once
// The one catalogue of the texts a user reads, in English and Chinese: the string resources
// 101 to 117 and, after them, the texts of the menus, dialogs, charts and captures. The running
// language is chosen once at start-up; the window, the engine, the repair, the capture and the
// command line all take their texts from here.

#include <string_view>

namespace engine {

enum class UiLanguage { English, Chinese };

void SetUiLanguage(UiLanguage language);
UiLanguage CurrentUiLanguage();

// The text of string `id` in the running language; empty for an id that has no string.
std::string_view ResourceString(int id);
std::string_view ResourceString(int id, UiLanguage language);

namespace ids {
inline constexpr int kAboutMenu = 101;
inline constexpr int kColumnNumber = 102;
inline constexpr int kColumnType = 103;
inline constexpr int kColumnDatasize = 104;
inline constexpr int kColumnTimeStamp = 105;
inline constexpr int kColumnStreamId = 106;
inline constexpr int kVideo = 107;
inline constexpr int kAudio = 108;
inline constexpr int kScriptData = 114;
inline constexpr int kUnknown = 115;
inline constexpr int kFinish = 116;
inline constexpr int kColumnFirstByte = 117;

// The findings of a check: the menu entry, the dialog's title and its five column headers.
inline constexpr int kCheckMenu = 118;
inline constexpr int kCheckDialogTitle = 119;
inline constexpr int kCheckColumnLevel = 120;
inline constexpr int kCheckColumnCode = 121;
inline constexpr int kCheckColumnOffset = 122;
inline constexpr int kCheckColumnRow = 123;
inline constexpr int kCheckColumnMessage = 124;

inline constexpr int kFollowMenu = 125;

inline constexpr int kRepairMenu = 126;
inline constexpr int kRepairSaveTitle = 127;
inline constexpr int kRepairDialogTitle = 128;

// A tag's field tree: its three column headers, a field the tag is too short for, and the bit
// range after a field's bytes.
inline constexpr int kDissectColumnField = 129;
inline constexpr int kDissectColumnValue = 130;
inline constexpr int kDissectColumnBytes = 131;
inline constexpr int kDissectCutShort = 132;
inline constexpr int kDissectBits = 133;

// The timeline: its menu entry, dialog, the four charts' titles and units, the time axis and
// the series' names.
inline constexpr int kTimelineMenu = 134;
inline constexpr int kTimelineDialogTitle = 135;
inline constexpr int kTimelineBitrateTitle = 136;
inline constexpr int kTimelineBitrateUnit = 137;
inline constexpr int kTimelineFrameRateTitle = 138;
inline constexpr int kTimelineFrameRateUnit = 139;
inline constexpr int kTimelineDriftTitle = 140;
inline constexpr int kTimelineDriftUnit = 141;
inline constexpr int kTimelineFrameSizeTitle = 142;
inline constexpr int kTimelineFrameSizeUnit = 143;
inline constexpr int kTimelineTimeAxis = 144;
inline constexpr int kTimelineSeriesVideo = 145;
inline constexpr int kTimelineSeriesAudio = 146;
inline constexpr int kTimelineSeriesFrameRate = 147;
inline constexpr int kTimelineSeriesKeyFrames = 148;
inline constexpr int kTimelineSeriesDrift = 149;
inline constexpr int kTimelineSeriesThreshold = 150;
inline constexpr int kTimelineSeriesMinusThreshold = 151;

// The About box.
inline constexpr int kAboutCaption = 152;
inline constexpr int kAboutNameAndVersion = 153;
inline constexpr int kAboutAuthor = 154;
inline constexpr int kAboutMaker = 155;
inline constexpr int kAboutUsage1 = 156;
inline constexpr int kAboutUsage2 = 157;
inline constexpr int kAboutUsage3 = 158;
inline constexpr int kAboutUsage4 = 159;
inline constexpr int kAboutRights = 160;
inline constexpr int kAboutClose = 161;

// The two timing charts.
inline constexpr int kVideoChartTitle = 162;
inline constexpr int kVideoChartSeries = 163;
inline constexpr int kAudioChartTitle = 164;
inline constexpr int kAudioChartSeries = 165;
inline constexpr int kChartBottomAxis = 166;
inline constexpr int kChartLeftAxis = 167;

// What a capture says: a drop refused while it runs, a recorder that cannot start (followed by
// the reason), and its end.
inline constexpr int kRtmpRunning = 168;
inline constexpr int kRtmpStartFailed = 169;
inline constexpr int kRtmpEnded = 170;
inline constexpr int kHttpRunning = 171;
inline constexpr int kHttpFailed = 172;
inline constexpr int kHttpEnded = 173;

// The context-menu entry that shows a row's field tree, and its dialog's title before the row.
inline constexpr int kDetailsMenu = 174;
inline constexpr int kDetailsTitle = 175;

// The window's own messages: a copy refused (three pieces round two numbers), a file cut,
// changed or unreadable under the hex view.
inline constexpr int kCopyRefusedHolds = 176;
inline constexpr int kCopyRefusedAtMost = 177;
inline constexpr int kCopyRefusedAtOnce = 178;
inline constexpr int kHexFileCut = 179;
inline constexpr int kHexFileChanged = 180;
inline constexpr int kHexReadFailed = 181;
inline constexpr int kHexOutOfMemory = 182;

// The findings' counts after each number, and the names of the three levels (in English as
// the command line prints them).
inline constexpr int kFindingsErrors = 183;
inline constexpr int kFindingsWarnings = 184;
inline constexpr int kLevelError = 185;
inline constexpr int kLevelWarning = 186;
inline constexpr int kLevelInfo = 187;

// The repair's counts after each number, its outcome before the path or the reason, and its
// refusal of the input after the path.
inline constexpr int kRepairChanges = 188;
inline constexpr int kRepairErrors = 189;
inline constexpr int kRepairWarnings = 190;
inline constexpr int kRepairWritten = 191;
inline constexpr int kRepairNothingWritten = 192;
inline constexpr int kRepairOverInput = 193;
}  // namespace ids

}  // namespace engine
