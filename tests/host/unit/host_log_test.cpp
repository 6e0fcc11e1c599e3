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

// The real platform, so each test works on files in a temporary folder of its own.
platform::Platform& os() { return platform::host_platform(); }

TEST(HostLog, CreatesTheLogFolderWithTheFirstLine) {
    // The folder starts without logs in it, so the first call has to create both the folder and
    // the file.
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

// With a file in the way the folder can't be made and the line is lost. The call must still return
// normally, since an escaping exception would fail this test.
TEST(HostLog, LogsAsAPlainFileIsLeftAloneSilently) {
    TempDir root;
    testing::write_file(root / "logs", "not a folder");
    append_host_log(os(), root.path(), "[ostrelo] Starting up...");
    EXPECT_EQ(read_file(root / "logs"), "not a folder");
}

TEST(HostLog, WithoutRootNothingIsCreated) {
    // An empty current folder would expose a fallback to a relative path: a logs entry would show
    // up in it.
    TempDir cwd;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(cwd.path());
    append_host_log(os(), std::nullopt, "[ostrelo] WARNING: could not locate pelmar/ package from exe path");
    // The current folder belongs to the whole process, so it is put back before the temporary one
    // is removed and other tests run.
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
}

TEST(HostLog, KeepsTheMessageBytesAsTheyAre) {
    TempDir root;
    // The carriage return stays and the routine adds its own newline after it, so the line ends in
    // both.
    append_host_log(os(), root.path(), "[server] gr\xC3\xBC\xC3\x9F\r");
    EXPECT_EQ(read_file(root / "logs/ostrelo_app.log"), "[server] gr\xC3\xBC\xC3\x9F\r\n");
}

TEST(HostLog, StaysUnderItsLimitAndKeepsTheOlderPartOnce) {
    TempDir root;
    // Parentheses matter here: with braces the two values would be taken as a list of characters.
    const std::string older(kLogLimitBytes - 10, 'a');
    std::filesystem::create_directory(root / "logs");
    testing::write_file(root / "logs/ostrelo_app.log", older);
    testing::write_file(root / "logs/ostrelo_app.log.1", "the oldest part");
    append_host_log(os(), root.path(), "fits");  // 5 bytes: exactly 5 under the limit
    EXPECT_EQ(read_file(root / "logs/ostrelo_app.log").size(), kLogLimitBytes - 5);
    append_host_log(os(), root.path(), "[server] would go over");
    // The file stands 5 bytes under the limit and this line needs 23 with its newline, so the full
    // file moves to ".1" first and the line opens a new one.
    EXPECT_EQ(read_file(root / "logs/ostrelo_app.log"), "[server] would go over\n");
    EXPECT_EQ(read_file(root / "logs/ostrelo_app.log.1"), older + "fits\n");
    // Only the current file and one older part remain; what ".1" held before is replaced, not
    // moved on to a further name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "logs"), {}), 2);
}

}  // namespace
}  // namespace ostrelo
