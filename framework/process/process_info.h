#pragma once
// Finding running processes by program and reading their command lines, from /proc.

#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace framework::process {

// One running process found by find_processes.
struct ProcessInfo {
    std::uint32_t pid = 0;
    std::string name;               // base name of its executable, e.g. "rtmpdump"
    std::vector<std::string> args;  // the words of read_command_line, the program word first
};

// Replaces `found` with the running processes whose executable matches `program`
// (matches_program) and whose command line could be read, in ascending order of their ids.
// Processes this one may not inspect are skipped. Value 0 of "system" unless /proc itself
// cannot be listed.
boost::system::error_code find_processes(const boost::filesystem::path& program,
                                         std::vector<ProcessInfo>& found);

// Whether an executable's base name belongs to `program`: an empty path matches every name; a
// path with a root name and a root directory must equal the name as a whole path; any other
// path matches when its stem (the last element without its last extension) equals the name's,
// exactly and case-sensitively, so "rtmpdump.exe" matches "rtmpdump".
bool matches_program(const boost::filesystem::path& program, const std::string& moduleName);

// Replaces `words` with the non-empty words of the process's command line: its arguments are
// put together as command_line (command_line.h) makes a command line and cut at blanks, so
// quotes stay in the words. False, with no words, when the command line cannot be read or is
// empty (a zombie, a kernel thread).
bool read_command_line(std::uint32_t pid, std::vector<std::string>& words);

// Reading other processes' command lines needs no privilege on Linux beyond what /proc allows;
// always true.
bool enable_debug_privilege();

}  // namespace framework::process
