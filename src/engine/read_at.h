#pragma once
// Positioned reads that go on until all is read: a read may hand out less than asked for (a
// signal, a file still being written), and only its end or an error stops it.

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace engine {

// Up to `count` bytes of descriptor `fd` at `offset` into `out`: how many were read, fewer only
// where the file ends or a read fails.
inline std::size_t ReadAt(int fd, std::int64_t offset, void* out, std::size_t count) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (fd >= 0 && done < count) {
        const ssize_t got = ::pread(fd, bytes + done, count - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace engine
