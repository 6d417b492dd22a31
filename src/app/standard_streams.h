#pragma once
// Descriptors 0 to 2 as a program's start finds them.

namespace app {

struct ClosedStreams {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, and tells which were.
// A program started with a standard stream closed would otherwise hand that descriptor to the
// first file it opens (the log), and write its output into it. Both programs call this first,
// before anything opens a file.
ClosedStreams openClosedStandardStreams();

}  // namespace app
