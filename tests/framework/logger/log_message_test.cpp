/*
 * Checks that a message put together from mixed pieces renders to the same characters as an output
 * stream given the same pieces. Two helpers take the two routes, and the comparison covers texts,
 * characters, integer limits and floating point values. The last test fixes the byte-level
 * behaviour of render: the returned length, the padding and the cut.
 */
#include "framework/logger/log_message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace {

using framework::logger::LogMessage;

std::string rendered(const LogMessage& message) {
    char buffer[256];
    // The string is built from the returned length, because a full buffer holds no terminator.
    const std::size_t n = message.render(buffer, sizeof buffer);
    return std::string(buffer, n);
}

template <class... Args>
std::string streamed(const Args&... args) {
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

template <class... Args>
void expectLikeAStream(const Args&... args) {
    EXPECT_EQ(rendered(LogMessage(args...)), streamed(args...));
}

TEST(LogMessage, FormatsPiecesAsAnOutputStream) {
    expectLikeAStream("[ParseFLVTag] unknown tag type");
    expectLikeAStream("[StartRtmpDump] size = ", 1234567, " bytes");
    expectLikeAStream(std::int64_t{-9000000000}, ' ', std::numeric_limits<std::uint64_t>::max());
    expectLikeAStream(std::numeric_limits<std::int32_t>::min(), "|", std::uint16_t{65535});
    // The stream's default of six significant digits applies: 123456789.0 reads 1.23457e+08, while
    // 100.0 reads 100.
    expectLikeAStream(1.5, " ", 0.1, " ", 1e20, " ", 123456789.0, " ", -2.5e-7, " ", 100.0);
    expectLikeAStream(1.0f / 3.0f, " ", 0.0);
    expectLikeAStream('x', std::string(" text "), std::string_view("view"));
    expectLikeAStream("", "empty pieces", "");
}

TEST(LogMessage, BooleansAsDigits) {
    EXPECT_EQ(rendered(LogMessage(true, false)), "10");
}

TEST(LogMessage, NullTextIsEmpty) {
    const char* none = nullptr;
    EXPECT_EQ(rendered(LogMessage("a", none, "b")), "ab");
}

TEST(LogMessage, RenderIsABoundedCopy) {
    const LogMessage message("abc", 42);
    char buffer[8];

    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(message.render(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 4), "abcZ");  // full: no terminator

    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(message.render(buffer, 7), 5u);
    EXPECT_EQ(std::string(buffer, 8), std::string("abc42\0\0Z", 8));  // padded with zeros

    std::memset(buffer, 'Z', sizeof buffer);
    // The cut may fall inside a number: of 42 only the 4 fits.
    EXPECT_EQ(message.render(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 5), "abc4Z");
}

}  // namespace
