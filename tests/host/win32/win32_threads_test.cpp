// Threads of the host on Win32: the context thread's large stack and detached workers.
#include <gtest/gtest.h>

#include <atomic>

#include "win32_test_support.h"

namespace ostrelo {
namespace {

// From the bottom of the stack's reservation up to its top.
std::size_t current_stack_reserve() {
    const auto* tib = reinterpret_cast<const NT_TIB*>(::NtCurrentTeb());
    MEMORY_BASIC_INFORMATION region{};
    ::VirtualQuery(&region, &region, sizeof region);
    return static_cast<std::size_t>(static_cast<const char*>(tib->StackBase) -
                                    static_cast<const char*>(region.AllocationBase));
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
    ASSERT_TRUE(os.start_detached_thread([&] {
                      worker = ::GetCurrentThreadId();
                      ::SetEvent(done.get());
                  }).ok());
    ASSERT_EQ(::WaitForSingleObject(done.get(), 10000), WAIT_OBJECT_0);
    EXPECT_NE(worker.load(), ::GetCurrentThreadId());
}

}  // namespace
}  // namespace ostrelo
