// The start-up both programs share, over the fake platform: what reaches the log, what lands in
// the slot, and which failures are fatal.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "supervisor/host_startup.h"

namespace ostrelo {
namespace {

using platform::PathStyle;
using testing::FakePlatform;

// The log lies under the project root, here /studio, so tests without a root expect no file at
// all.
constexpr const char* kLog = "/studio/logs/ostrelo_app.log";

FakePlatform studio_with_root() {
    FakePlatform os(PathStyle::posix);
    // The root is found from the program's own path: /studio is the folder above build that holds
    // pelmar.
    os.exe = "/studio/build/ostrelo";
    os.directories.insert({"/studio/pelmar", "/studio/logs"});
    return os;
}

TEST(HostStartup, StartsTheServerInTheRootAndCopiesItsErrorStream) {
    FakePlatform os = studio_with_root();
    os.next_pid = 77;
    // Text the fake child delivers on its error stream, which should come back in the log with the
    // "[server] " prefix.
    os.next_child_stderr = {"booting\n"};
    BackendProcessSlot slot;

    Result<StartedBackend> started = start_backend(os, slot);

    // Fatal, because the lines below read value(), which only a successful start has.
    ASSERT_TRUE(started) << started.error().message;
    EXPECT_EQ(started.value().root, std::optional<std::string>("/studio"));
    EXPECT_EQ(started.value().pid, std::optional<platform::ProcessId>(77));
    ASSERT_NE(slot.child, nullptr);
    EXPECT_EQ(slot.child->id(), 77u);
    EXPECT_EQ(os.env_set.size(), 3u);  // before the server starts, so it inherits them
    ASSERT_EQ(os.spawned.size(), 1u);
    EXPECT_EQ(os.spawned[0].working_dir, std::optional<std::string>("/studio"));
    // Compares the whole file, so the order of the lines counts too. No wait comes before it: over
    // the fake, the copied server line must be there by the time start_backend returns.
    EXPECT_EQ(os.file_contents[kLog],
              "[ostrelo] Starting up...\n"
              "[ostrelo] Project root: /studio\n"
              "[ostrelo] Conda python not found, using system PATH\n"
              "[ostrelo] Python server spawned (PID: 77)\n"
              "[server] booting\n");
}

TEST(HostStartup, WithoutRootWarnsAndStillStartsTheServer) {
    FakePlatform os(PathStyle::posix);
    // No folder above this path holds pelmar in the fake, so the search ends without a root.
    os.exe = "/elsewhere/ostrelo";
    BackendProcessSlot slot;

    Result<StartedBackend> started = start_backend(os, slot);

    ASSERT_TRUE(started);
    EXPECT_FALSE(started.value().root.has_value());
    EXPECT_NE(slot.child, nullptr);
    // Without a root the server is started with no working folder of its own. at(0) throws if
    // nothing was spawned.
    EXPECT_FALSE(os.spawned.at(0).working_dir.has_value());
    // rfind with position 0 can match only at the very start, so this is a prefix test and later
    // lines are left open.
    EXPECT_EQ(os.stderr_text.rfind("[ostrelo] Starting up...\n"
                                   "[ostrelo] WARNING: could not locate pelmar/ package from exe path\n",
                                   0),
              0u);
    // With no root to put a log under, the lines go to the error stream alone.
    EXPECT_TRUE(os.file_contents.empty());
}

// The start counts as a success without a pid and with an empty slot, so callers must look at
// those before they use the server.
TEST(HostStartup, AServerThatWouldNotStartIsNoFailure) {
    FakePlatform os = studio_with_root();
    os.spawn_error = Error{2, "No such file or directory"};
    BackendProcessSlot slot;

    Result<StartedBackend> started = start_backend(os, slot);

    ASSERT_TRUE(started);
    EXPECT_FALSE(started.value().pid.has_value());
    EXPECT_EQ(slot.child, nullptr);
}

struct FatalCase {
    const char* name;
    // A plain function pointer, which a lambda without captures converts to. It sets one error on
    // the fake before the start.
    void (*arrange)(FakePlatform&);
    const char* line;
    // Tells how far the start got: the environment fails before the spawn, the reader after it.
    bool server_started;
};

void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.name; }

class HostStartupFatal : public ::testing::TestWithParam<FatalCase> {};

// A fatal start prints nothing itself about the failure's cause here; the complete line, prefix
// and system text included, is expected in the returned error.
TEST_P(HostStartupFatal, ComesBackAsTheLineToWrite) {
    const FatalCase& c = GetParam();
    FakePlatform os = studio_with_root();
    c.arrange(os);
    BackendProcessSlot slot;

    Result<StartedBackend> started = start_backend(os, slot);

    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message, c.line);
    EXPECT_EQ(os.spawned.size(), c.server_started ? 1u : 0u);
    // The reader starts before the child goes into the slot, so a fatal start leaves it empty.
    EXPECT_EQ(slot.child, nullptr);
    EXPECT_EQ(os.stderr_text.empty(), !c.server_started) << "nothing is logged before the environment is set";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, HostStartupFatal,
    ::testing::Values(
        FatalCase{"environment", [](FakePlatform& os) { os.env_error_for = Error{22, "Invalid argument"}; },
                  "[ostrelo] Failed to set the server's environment: Invalid argument", false},
        FatalCase{"error_stream_reader",
                  [](FakePlatform& os) { os.thread_error = Error{11, "Resource temporarily unavailable"}; },
                  "[ostrelo] Failed to start the error-stream reader: Resource temporarily unavailable", true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace ostrelo
