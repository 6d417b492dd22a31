#include "fuzz_support.h"

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz {

void CheckFailed(const char* condition, const char* file, int line) {
    char text[512];
    std::snprintf(text, sizeof text, "%s:%d: check failed: %s", file, line, condition);
    // The sanitizers' report goes where libFuzzer sends its own output, also when the run
    // discards the target's standard error (-close_fd_mask=2).
    __sanitizer_report_error_summary(text);
    std::abort();
}

const std::string& ScratchFolder() {
    // Never destroyed, so that the exit handler below still finds it.
    static const std::string* const folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        auto* path = new std::string(std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                                     "/tagora-fuzz-XXXXXX");
        if (mkdtemp(path->data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return path;
    }();
    return *folder;
}

void WriteFile(const std::string& path, const unsigned char* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size);
    FUZZ_CHECK(std::fclose(file) == 0);
}

}  // namespace fuzz
