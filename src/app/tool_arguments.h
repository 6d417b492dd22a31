#pragma once
// The arguments of the small programs beside the analyser (the benchmarks, the seed writer):
// --help, and paths that are options given by mistake. Header-only, so that a program that
// links nothing of the project can use it.

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace app {

// `usage` is the whole line, "usage: make_bench_flv OUTPUT [TAGS]". Any argument "--help" or
// "-h" prints it on standard output: end with 0. A path argument (by its index in argv) that
// begins with '-' is refused with the usage on standard error: end with 2. Such a path is an
// option the program does not know, and writing a file of that name (make_bench_flv --help
// once wrote 400 MB to "--help") helps no one; "./-name" still names such a file. Nothing:
// go on.
inline std::optional<int> CheckToolArguments(int argc, char** argv, std::string_view usage,
                                             std::initializer_list<int> pathIndexes) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::printf("%.*s\n", static_cast<int>(usage.size()), usage.data());
            return 0;
        }
    }
    for (const int index : pathIndexes) {
        if (index < argc && argv[index][0] == '-') {
            std::fprintf(
                stderr, "%s: %s is not a path (write ./%s for a file of that name)\n%.*s\n",
                argv[0], argv[index], argv[index], static_cast<int>(usage.size()), usage.data());
            return 2;
        }
    }
    return std::nullopt;
}

}  // namespace app
