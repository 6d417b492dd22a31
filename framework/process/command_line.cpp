/*
 * Joins a program and its arguments into one line of text. Program "my tool" with arguments "-r"
 * and "" gives a leading blank, then "my tool" -r "" with those quotes included.
 */
#include "framework/process/command_line.h"

namespace framework::process {
namespace {

// Looks for the space character alone; a tab does not cause quoting.
bool hasBlank(std::string_view text) {
    return text.find(' ') != std::string_view::npos;
}

void appendQuoted(std::string& line, std::string_view text) {
    line += " \"";
    line += text;
    line += '"';
}

}  // namespace

std::string command_line(std::string_view program, const std::vector<std::string>& args) {
    std::string line;
    if (hasBlank(program)) {
        appendQuoted(line, program);
    } else {
        line = program;
    }
    for (const std::string& arg : args) {
        if (arg.empty() || hasBlank(arg)) {
            appendQuoted(line, arg);
        } else {
            line += ' ';
            line += arg;
        }
    }
    return line;
}

}  // namespace framework::process
