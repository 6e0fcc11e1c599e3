// Threads of the host on Win32: the context thread's large stack and detached workers.
#include <gtest/gtest.h>

#include <atomic>

#include "win32_test_support.h"

namespace ostrelo {
namespace {

// The whole reservation the current stack lives in: every region of its allocation.
std::size_t current_stack_reserve() {
    MEMORY_BASIC_INFORMATION region{};
    ::VirtualQuery(&region, &region, sizeof region);
    const void* base = region.AllocationBase;
    std::size_t total = 0;
    for (const char* at = static_cast<const char*>(base);
         ::VirtualQuery(at, &region, sizeof region) != 0 && region.AllocationBase == base; at += region.RegionSize) {
        total += region.RegionSize;
    }
    return total;
}

TEST(Threads, StackOfTheRequestedSizeAndJoinedBeforeReturning) {
    platform::Win32Platform os;
    constexpr std::size_t kEightMiB = 8u * 1024 * 1024;
    std::size_t reserve = 0;
    DWORD thread_id = 0;
    ASSERT_TRUE(os.run_on_thread_with_stack(kEightMiB, [&] {
                      reserve = current_stack_reserve();
                      thread_id = ::GetCurrentThreadId();
                      ::Sleep(50);  // still joined: the values below are set by then
                  }).ok());
    EXPECT_GE(reserve, kEightMiB);
    EXPECT_NE(thread_id, ::GetCurrentThreadId());
}

TEST(Threads, DetachedWorkRunsOnItsOwnThread) {
    platform::Win32Platform os;
    platform::UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<DWORD> worker{0};
    std::atomic<std::size_t> reserve{0};
    ASSERT_TRUE(os.start_detached_thread([&] {
                      worker = ::GetCurrentThreadId();
                      reserve = current_stack_reserve();
                      ::SetEvent(done.get());
                  }).ok());
    ASSERT_EQ(::WaitForSingleObject(done.get(), 10000), WAIT_OBJECT_0);
    EXPECT_NE(worker.load(), ::GetCurrentThreadId());
    // The program's default reserve, far below the context thread's.
    EXPECT_GT(reserve.load(), 0u);
    EXPECT_LT(reserve.load(), 8u * 1024 * 1024);
}

}  // namespace
}  // namespace ostrelo
