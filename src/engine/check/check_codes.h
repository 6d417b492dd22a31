#pragma once
// Every code of the stream check, in one place. A code keeps its meaning for good: a check
// that changes gets a new code. docs/checks.md explains each.

#include "engine/check/check_finding.h"

namespace engine::codes {

// The file header.
inline constexpr CheckCode kSignature{"E101", CheckLevel::Error};
inline constexpr CheckCode kHeaderCut{"E102", CheckLevel::Error};
inline constexpr CheckCode kVersion{"W103", CheckLevel::Warning};
inline constexpr CheckCode kDataOffset{"E104", CheckLevel::Error};
inline constexpr CheckCode kAudioFlag{"W105", CheckLevel::Warning};
inline constexpr CheckCode kVideoFlag{"W106", CheckLevel::Warning};
inline constexpr CheckCode kFlagsReserved{"W107", CheckLevel::Warning};
inline constexpr CheckCode kPreviousTagSize0{"W108", CheckLevel::Warning};

// Every tag.
inline constexpr CheckCode kPreviousTagSize{"E201", CheckLevel::Error};
inline constexpr CheckCode kStreamId{"W202", CheckLevel::Warning};
inline constexpr CheckCode kTypeReserved{"W203", CheckLevel::Warning};
inline constexpr CheckCode kFilter{"W204", CheckLevel::Warning};
inline constexpr CheckCode kUnknownType{"E205", CheckLevel::Error};
inline constexpr CheckCode kTagCut{"E206", CheckLevel::Error};
inline constexpr CheckCode kTagTooSmall{"E207", CheckLevel::Error};
inline constexpr CheckCode kTrailingBytes{"W208", CheckLevel::Warning};
inline constexpr CheckCode kSkipped{"E209", CheckLevel::Error};
inline constexpr CheckCode kTagRepeated{"W210", CheckLevel::Warning};
inline constexpr CheckCode kVideoFlagsUnnamed{"W211", CheckLevel::Warning};

// Timestamps of each stream.
inline constexpr CheckCode kTimestampBack{"E301", CheckLevel::Error};
inline constexpr CheckCode kTimestampJump{"W302", CheckLevel::Warning};
inline constexpr CheckCode kFirstTimestamp{"W303", CheckLevel::Warning};
inline constexpr CheckCode kDrift{"W304", CheckLevel::Warning};
inline constexpr CheckCode kLastingDrift{"W305", CheckLevel::Warning};
inline constexpr CheckCode kLongGop{"W306", CheckLevel::Warning};

// H.264 in the classic video tag.
inline constexpr CheckCode kAvcBeforeConfig{"E401", CheckLevel::Error};
inline constexpr CheckCode kAvcFirstNotKey{"W402", CheckLevel::Warning};
inline constexpr CheckCode kAvcConfigChange{"W403", CheckLevel::Warning};
inline constexpr CheckCode kNalPastTag{"E404", CheckLevel::Error};
inline constexpr CheckCode kAvcConfigBroken{"E405", CheckLevel::Error};
inline constexpr CheckCode kAvcConfigRepeated{"I406", CheckLevel::Info};

// AAC.
inline constexpr CheckCode kAacBeforeConfig{"E501", CheckLevel::Error};
inline constexpr CheckCode kAacConfigChange{"W502", CheckLevel::Warning};
inline constexpr CheckCode kAacConfigBroken{"E503", CheckLevel::Error};
inline constexpr CheckCode kAacConfigRepeated{"I504", CheckLevel::Info};

// Enhanced RTMP.
inline constexpr CheckCode kExVideo{"I601", CheckLevel::Info};
inline constexpr CheckCode kExAudio{"I602", CheckLevel::Info};
inline constexpr CheckCode kExMultitrack{"I603", CheckLevel::Info};
inline constexpr CheckCode kExBeforeStart{"E604", CheckLevel::Error};
inline constexpr CheckCode kExUnknown{"W605", CheckLevel::Warning};
inline constexpr CheckCode kExCut{"E606", CheckLevel::Error};
inline constexpr CheckCode kExConfigChange{"W607", CheckLevel::Warning};
inline constexpr CheckCode kExConfigRepeated{"I608", CheckLevel::Info};

// onMetaData against the file.
inline constexpr CheckCode kMetaDuration{"W701", CheckLevel::Warning};
inline constexpr CheckCode kMetaSize{"W702", CheckLevel::Warning};
inline constexpr CheckCode kMetaFramerate{"W703", CheckLevel::Warning};
inline constexpr CheckCode kMetaVideoRate{"W704", CheckLevel::Warning};
inline constexpr CheckCode kMetaAudioRate{"W705", CheckLevel::Warning};
inline constexpr CheckCode kMetaFilesize{"W706", CheckLevel::Warning};
inline constexpr CheckCode kMetaKeyframes{"W707", CheckLevel::Warning};
inline constexpr CheckCode kMetaNotFirst{"W708", CheckLevel::Warning};
inline constexpr CheckCode kMetaRepeated{"W709", CheckLevel::Warning};
inline constexpr CheckCode kMetaKeyframesShape{"W710", CheckLevel::Warning};
inline constexpr CheckCode kPartialWalk{"I711", CheckLevel::Info};
inline constexpr CheckCode kMetaRepeatedSame{"I712", CheckLevel::Info};

}  // namespace engine::codes
