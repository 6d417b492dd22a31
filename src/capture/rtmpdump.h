#pragma once
// rtmpdump, the recording tool the capture runs as a child process, and the one child of the
// latest capture start.
//
// Start and stop run on one thread (the window's user-interface thread, or vexlor-cli's main
// thread); nothing else touches rtmpdumpProcess().

#include <boost/system/error_code.hpp>

#include <memory>
#include <string>
#include <vector>

#include "framework/process/process.h"

namespace capture {

// The tool's name; found in the program's folder first, then in PATH.
inline constexpr const char* kRtmpdumpName = "rtmpdump";

// The tool as this program runs it: "rtmpdump" in the program's own folder when an executable
// file lies there, else the bare name, which the child's start looks up in PATH. Taken once.
const std::string& rtmpdumpPath();

// The same choice for a given program folder.
std::string RtmpdumpPathIn(const std::string& programFolder);

// The child of the latest capture start; replaced at each start, kept until the program ends.
std::unique_ptr<framework::process::Process>& rtmpdumpProcess();

// The tool's arguments: an empty argument, "-o" and the file, "-r" and the URL, and "-v" (a
// live stream). Each reaches the tool whole, blanks included.
std::vector<std::string> RtmpdumpArguments(const std::string& url, const std::string& file);

// Replaces rtmpdumpProcess() by a new child recording `url` into `file`. True when the child
// runs; else `ec` says why (ENOENT when no rtmpdump was found).
bool StartRtmpDump(const std::string& url, const std::string& file, boost::system::error_code& ec);
bool StartRtmpDump(const std::string& url, const std::string& file);

// Ends the child of the latest start: asks it to finish its file, gives it 200 ms, then kills
// it and drops it. Every step is logged; a failed step does not stop the next. Always true.
bool StopRtmpDump();

}  // namespace capture
