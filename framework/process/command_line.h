#pragma once
// The Windows-style command line of a program and its arguments. Children are started from the
// argument vector, never from this text; it is what running processes are matched by (their
// argument vectors are turned back into this form and cut at blanks, see find_processes.h).

#include <string>
#include <string_view>
#include <vector>

namespace framework::process {

// The program text unchanged when it holds no blank, else a blank and the text in double quotes.
// Then per argument a blank and the argument, quoted when it is empty or holds a blank. Nothing
// inside an argument is escaped, so a quote in an argument is passed on as it is.
std::string command_line(std::string_view program, const std::vector<std::string>& args);

}  // namespace framework::process
