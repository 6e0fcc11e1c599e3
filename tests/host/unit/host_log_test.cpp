// The log routine against the real file system of this platform.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.h"
#include "supervisor/host_log.h"
#include "temp_dir.h"

namespace ostrelo {
namespace {

using testing::read_file;
using testing::TempDir;

platform::Platform& os() { return platform::host_platform(); }

TEST(HostLog, CreatesTheLogFolderWithTheFirstLine) {
    TempDir root;
    append_host_log(os(), root.path(), "[ostrelo] Starting up...");
    append_host_log(os(), root.path(), "[server] ready");
    EXPECT_EQ(read_file(root / "logs/ostrelo_app.log"), "[ostrelo] Starting up...\n[server] ready\n");
}

TEST(HostLog, TwoRunsAppendToTheSameFile) {
    TempDir root;
    append_host_log(os(), root.path(), "[ostrelo] Starting up...");
    append_host_log(os(), root.path(), "first run");
    append_host_log(os(), root.path(), "[ostrelo] Starting up...");
    append_host_log(os(), root.path(), "second run");
    EXPECT_EQ(read_file(root / "logs/ostrelo_app.log"),
              "[ostrelo] Starting up...\nfirst run\n[ostrelo] Starting up...\nsecond run\n");
}

TEST(HostLog, LogsAsAPlainFileIsLeftAloneSilently) {
    TempDir root;
    testing::write_file(root / "logs", "not a folder");
    append_host_log(os(), root.path(), "[ostrelo] Starting up...");
    EXPECT_EQ(read_file(root / "logs"), "not a folder");
}

TEST(HostLog, WithoutRootNothingIsCreated) {
    TempDir cwd;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(cwd.path());
    append_host_log(os(), std::nullopt, "[ostrelo] WARNING: could not locate pelmar/ package from exe path");
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
}

TEST(HostLog, KeepsTheMessageBytesAsTheyAre) {
    TempDir root;
    append_host_log(os(), root.path(), "[server] gr\xC3\xBC\xC3\x9F\r");
    EXPECT_EQ(read_file(root / "logs/ostrelo_app.log"), "[server] gr\xC3\xBC\xC3\x9F\r\n");
}

}  // namespace
}  // namespace ostrelo
