// The run callback that stops the server at the exit request.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "supervisor/backend_slot.h"

namespace ostrelo {
namespace {

using testing::FakeChild;
using testing::FakePlatform;
using window::RunEvent;

TEST(ExitRequest, KillsTheServerOnceAndEmptiesTheSlot) {
    FakePlatform os(platform::PathStyle::posix);
    BackendProcessSlot slot;
    auto child = std::make_unique<FakeChild>(7, nullptr, Result<void>{});
    std::shared_ptr<int> kills = child->kills;
    slot.child = std::move(child);

    stop_backend_on_exit_request(os, RunEvent::ready, slot);
    EXPECT_EQ(*kills, 0);
    EXPECT_EQ(os.stderr_text, "");

    stop_backend_on_exit_request(os, RunEvent::exit_requested, slot);
    stop_backend_on_exit_request(os, RunEvent::exit_requested, slot);
    EXPECT_EQ(*kills, 1);
    EXPECT_EQ(slot.child, nullptr);
    EXPECT_EQ(os.stderr_text,
              "[ostrelo] Shutting down Python server...\n[ostrelo] Python server killed\n"
              "[ostrelo] Shutting down Python server...\n");
    EXPECT_TRUE(os.file_contents.empty());  // these lines never reach the log file
}

TEST(ExitRequest, WithoutServerOnlyTheShutdownLine) {
    FakePlatform os(platform::PathStyle::posix);
    BackendProcessSlot slot;
    stop_backend_on_exit_request(os, RunEvent::exit_requested, slot);
    EXPECT_EQ(os.stderr_text, "[ostrelo] Shutting down Python server...\n");
}

TEST(ExitRequest, KillFailureIsReported) {
    FakePlatform os(platform::PathStyle::posix);
    BackendProcessSlot slot;
    slot.child = std::make_unique<FakeChild>(7, nullptr, Error{1, "Operation not permitted"});
    stop_backend_on_exit_request(os, RunEvent::exit_requested, slot);
    EXPECT_EQ(os.stderr_text,
              "[ostrelo] Shutting down Python server...\n[ostrelo] Failed to kill server: Operation not permitted\n");
}

}  // namespace
}  // namespace ostrelo
