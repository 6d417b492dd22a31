#pragma once
// The timeline as texts: the figures a row stands for (bitrates, frame rate) and the lines of
// vexlor-cli --timeline's table, which the window's tips share.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/timeline.h"

namespace presentation {

// Bits per millisecond are kbit/s.
double KbitPerSecond(std::uint64_t bytes, std::uint32_t stepMs);
double FramesPerSecond(std::uint32_t frames, std::uint32_t stepMs);

// Media time as "H:MM:SS.mmm".
std::string MediaTimeText(std::uint32_t ms);

// "start  video kbit/s  audio kbit/s  fps  key  I/P/B  A/V drift  largest v/a"
std::string TimelineHeaderLine();
// One row under that header; a drift or interval the row does not have is "-".
std::string TimelineRowLine(const engine::TimelineRow& row, std::uint32_t stepMs);

// "GOP  frames  duration", then one line per GOP.
std::string GopHeaderLine();
std::string GopLine(const engine::TimelineGop& gop);

}  // namespace presentation
