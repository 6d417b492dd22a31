#pragma once
// What --help and --version print.

#include <string>

namespace cli {

// The usage forms, one line per option from the parser's table, FILE "-", the tag limit, the
// exit statuses and examples.
std::string HelpText();

// The GNU form: program, package and version, then copyright, licence and warranty.
std::string VersionText();

}  // namespace cli
