/*
 * Turns the bytes a child writes into its pipe into an error code. read_ready_report polls against
 * a deadline, reads once and passes the bytes to parse_ready_report, which needs only the text.
 * The descriptor is left open for the caller to close.
 */
#include "framework/process/ready_report.h"

#include "framework/process/number_text.h"
#include "framework/system/logic_error.h"
#include "framework/system/process_error.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace framework::process {
namespace {

boost::system::error_code lastError() {
    return {errno, boost::system::system_category()};
}

}  // namespace

boost::system::error_code parse_ready_report(std::string_view report) {
    // The library's own categories register on first use; a parent that has not used them yet
    // must still recognise a child's "logic" or "process" report.
    system::logic_error::category();
    error::category();

    // Text after a zero byte is dropped, so a report sent with its terminator parses the same.
    report = report.substr(0, report.find('\0'));
    const std::size_t colon = report.find(':');
    if (colon == std::string_view::npos) return error::make_error_code(error::not_alive);
    const auto& category = system::find_category(report.substr(0, colon));
    // Negative values travel as their 32-bit two's complement.
    const auto value = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(number_from_text(report.substr(colon + 1))));
    return {value, category};
}

boost::system::error_code read_ready_report(int fd, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so polls restarted after a signal share one time limit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd pending{fd, POLLIN, 0};
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Clamped at 0 because a negative timeout would make poll wait forever.
        const int ready =
            ::poll(&pending, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        // A hang-up also counts as ready; the read then returns 0 bytes and the report is empty.
        if (ready > 0) break;
        if (ready == 0) {
            return system::logic_error::make_error_code(system::logic_error::time_out);
        }
        if (errno != EINTR) return lastError();
    }
    char report[kReadyReportMax];
    ssize_t got;
    do {
        got = ::read(fd, report, sizeof report);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return lastError();
    return parse_ready_report(std::string_view(report, static_cast<std::size_t>(got)));
}

}  // namespace framework::process
