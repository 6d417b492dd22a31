#include "app/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace app {
namespace {

// True when `fd` was closed and now leads to /dev/null.
bool fillIfClosed(int fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // The lowest free descriptor is taken, which is `fd` itself as the lower ones are open.
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
    return true;
}

}  // namespace

ClosedStreams openClosedStandardStreams() {
    ClosedStreams closed;
    closed.input = fillIfClosed(0);
    closed.output = fillIfClosed(1);
    closed.error = fillIfClosed(2);
    return closed;
}

}  // namespace app
