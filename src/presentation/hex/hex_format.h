#pragma once
// The two layouts of the hex panel, made from bytes on demand. Each byte is two upper-case
// hexadecimal digits ("%02X").

#include <cstdint>
#include <span>
#include <string>

namespace presentation {

// One segment as an inspection shows it: 16 groups to a line counted from the segment's first
// byte, groups separated by one blank, lines by a line feed, nothing after the last group.
void AppendTagBytes(std::string& out, std::span<const std::uint8_t> bytes);

// Lines as Show all has them, for bytes that begin at a 16-byte block of the file: every block
// becomes one line of blank-separated groups ended by a line feed, the last (short) one too.
void AppendHexLines(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace presentation
