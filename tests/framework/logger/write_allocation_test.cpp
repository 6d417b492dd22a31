// The write path formats into fixed buffers: once a stream has its file, writing records,
// starting record groups and refreshing the time text takes nothing from the heap. This binary
// replaces the global allocation functions to watch that.

#include "framework/logger/log_manager.h"
#include "tests/framework/logger/logger_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

namespace {
void* counted(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace tagora_test;
using framework::logger::LogScope;
using framework::logger::writeLog;

TEST(WriteAllocation, RecordsGroupsAndStampsAllocateNothing) {
    TempFolder folder;
    ClockAt clock(localTime(2016, 5, 1, 10, 20, 30));
    LogManager manager(testNow);
    auto plain = fileEntry(folder.file("plain.log"), 4);
    plain->daily = true;
    manager.addStream(std::move(plain));
    auto coloured = fileEntry(folder.file("colour.log"));
    coloured->color = true;
    manager.addStream(std::move(coloured));
    auto* log = manager.getLogger("flvparse", 0);
    const std::string text(1500, 'z');
    writeLog(log, 0, "warm up");  // the files' buffers come with their first write

    const long before = g_allocations.load();
    for (int i = 0; i < 100; ++i) {
        LogScope scope(manager);
        g_now += 1;
        writeLog(log, static_cast<unsigned>(i % 7), "[ParseFLVTag] tag ", i, " size ", 12.5, ' ',
                 text);
        writeLog(log, 9, "dropped");
    }
    EXPECT_EQ(g_allocations.load() - before, 0);

    manager.getLogger("Process", 0);  // the counter does see allocations
    EXPECT_GT(g_allocations.load() - before, 0);
}

}  // namespace
