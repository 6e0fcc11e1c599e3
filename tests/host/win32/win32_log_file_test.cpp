// The host log file on Win32: appended per line, never locking other readers, writers or
// deleters out.
#include <gtest/gtest.h>

#include "platform/win32/wide_text.h"
#include "supervisor/host_log.h"
#include "win32_test_support.h"

namespace ostrelo {
namespace {

using namespace win32_testing;
using platform::to_wide;
using platform::UniqueHandle;

// Another program's handle on the log with every access there is to share.
UniqueHandle open_other(const std::string& path) {
    // OPEN_EXISTING makes this fail when there is no log yet, so the host has to write a line
    // first. DELETE is asked for along with read and write because marking the file for deletion
    // through this handle needs that right.
    return UniqueHandle(::CreateFileW(to_wide(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Rewinds before reading, so the result is the whole file wherever an earlier read or write left
// the position. A failed read ends the loop just as the end of the file does, and what was read so
// far is returned.
std::string read_all(HANDLE file) {
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    std::string text;
    char buffer[512];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got != 0) text.append(buffer, got);
    return text;
}

TEST(LogFile, OtherHandleReadsWritesAndDeletesWhileTheHostAppends) {
    TempFolder root;
    RecordingPlatform os;
    append_host_log(os, root.path(), "[ostrelo] Starting up...");
    const std::string log = root / "logs\\ostrelo_app.log";

    UniqueHandle other = open_other(log);
    ASSERT_TRUE(other.valid()) << platform::last_win32_error().message;

    // The host opens the file again for each line while the other handle stays open.
    append_host_log(os, root.path(), "[server] one");
    EXPECT_EQ(read_all(other.get()), "[ostrelo] Starting up...\n[server] one\n");

    // Writing in the middle through the other handle does not move where the host appends.
    ::SetFilePointer(other.get(), 0, nullptr, FILE_BEGIN);
    // One byte goes over the opening bracket of the first line, so the file keeps its length and
    // only that character differs below.
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(other.get(), "#", 1, &written, nullptr));
    append_host_log(os, root.path(), "[server] two");
    EXPECT_EQ(read_all(other.get()), "#ostrelo] Starting up...\n[server] one\n[server] two\n");

    // The mark takes effect when the last handle on the file closes, which is why the handle is
    // reset before the path is checked.
    FILE_DISPOSITION_INFO dispose{TRUE};
    ASSERT_TRUE(::SetFileInformationByHandle(other.get(), FileDispositionInfo, &dispose, sizeof dispose))
        << platform::last_win32_error().message;
    other.reset();
    EXPECT_FALSE(path_exists(log));

    // The next line starts a new file; nothing was reported about the gap.
    append_host_log(os, root.path(), "[server] three");
    EXPECT_EQ(read_file(log), "[server] three\n");
    EXPECT_EQ(os.stderr_text, "[ostrelo] Starting up...\n[server] one\n[server] two\n[server] three\n");
}

TEST(LogFile, LinesOfEarlierRunsStay) {
    TempFolder root;
    make_folders(root / "logs");
    write_file(root / "logs\\ostrelo_app.log", "[ostrelo] earlier run\n");
    RecordingPlatform os;
    append_host_log(os, root.path(), "[ostrelo] Starting up...");
    EXPECT_EQ(read_file(root / "logs\\ostrelo_app.log"), "[ostrelo] earlier run\n[ostrelo] Starting up...\n");
}

TEST(LogFile, MissingFoldersAreMadeWithEitherSeparator) {
    TempFolder base;
    RecordingPlatform os;
    const std::string root = base.path() + "\\deep/er\\root";  // the parents do not exist yet
    append_host_log(os, root, "[ostrelo] Starting up...");
    EXPECT_EQ(read_file(base / "deep\\er\\root\\logs\\ostrelo_app.log"), "[ostrelo] Starting up...\n");
}

TEST(LogFile, LogsFolderThatIsAFileDropsTheLineSilently) {
    TempFolder root;
    // A plain file takes the name the folder needs, so no log can be opened under it. The line
    // must still reach the error stream, and the file in the way must stay untouched.
    write_file(root / "logs", "in the way\n");
    RecordingPlatform os;
    append_host_log(os, root.path(), "[ostrelo] Starting up...");
    EXPECT_EQ(os.stderr_text, "[ostrelo] Starting up...\n");
    EXPECT_EQ(read_file(root / "logs"), "in the way\n");
}

TEST(LogFile, FileHeldWithoutSharingIsSkippedNotWaitedFor) {
    TempFolder root;
    RecordingPlatform os;
    append_host_log(os, root.path(), "[ostrelo] one");
    const std::string log = root / "logs\\ostrelo_app.log";
    {
        // Share mode 0 makes other opens of the file fail until this handle closes at the end of
        // the block, before the next append.
        UniqueHandle exclusive(::CreateFileW(to_wide(log).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(exclusive.valid());
        platform::Win32Platform real;
        // Asked of the real platform directly, to see the refusal as a return value. The lost line
        // is not kept for later: the file ends up with "one" and "two" only.
        EXPECT_FALSE(real.append_to_file(log, "[ostrelo] lost\n"));
    }
    append_host_log(os, root.path(), "[ostrelo] two");
    EXPECT_EQ(read_file(log), "[ostrelo] one\n[ostrelo] two\n");
}

TEST(LogFile, RotatesAtItsLimitWhileAViewerHoldsIt) {
    TempFolder root;
    RecordingPlatform os;
    append_host_log(os, root.path(), "[ostrelo] Starting up...");
    const std::string log = root / "logs\\ostrelo_app.log";
    // Leaves 30 bytes below the limit. The next line is 32 characters and a newline, 33 bytes, so
    // it would pass the limit by 3 and has to go to a new file.
    const std::string older(kLogLimitBytes - 30, 'a');
    write_file(log, older);
    // Opened before the rotation on purpose: a handle follows the file and not its name, so it
    // goes on reading the old text after the rename.
    UniqueHandle viewer = open_other(log);
    ASSERT_TRUE(viewer.valid()) << platform::last_win32_error().message;

    append_host_log(os, root.path(), "[server] the line that goes over");
    EXPECT_EQ(read_file(log), std::optional<std::string>("[server] the line that goes over\n"));
    EXPECT_EQ(read_file(root / "logs\\ostrelo_app.log.1"), std::optional<std::string>(older));
    EXPECT_EQ(read_all(viewer.get()), older) << "the viewer keeps the file it opened";
}

}  // namespace
}  // namespace ostrelo
