#pragma once
// What the fuzz targets share: a check that stops the run with a message, and one scratch
// folder per process for the files a target must write.

#include <cstddef>
#include <string>

// Unlike assert, stays on in optimised builds; libFuzzer turns the abort into a crash report
// and keeps the input.
#define FUZZ_CHECK(condition)                                                \
    do {                                                                     \
        if (!(condition)) fuzz::CheckFailed(#condition, __FILE__, __LINE__); \
    } while (false)

namespace fuzz {

[[noreturn]] void CheckFailed(const char* condition, const char* file, int line);

// A folder of this process under the temporary folder ($TMPDIR, else /tmp), made on first use
// and removed with its files when the process exits normally.
const std::string& ScratchFolder();

// Writes `size` bytes to `path`, replacing the file.
void WriteFile(const std::string& path, const unsigned char* data, std::size_t size);

}  // namespace fuzz
