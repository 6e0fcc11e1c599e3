// The Windows program's start-up, run for real from copies placed in folder layouts: where it
// finds the project root, what it logs, and where the log file goes.
#include <gtest/gtest.h>

#include "win32_test_support.h"

namespace ostrelo {
namespace {

using namespace win32_testing;

constexpr std::chrono::seconds kRunDeadline{30};

struct Layout {
    const char* name;
    std::vector<std::string> folders;  // relative to the base
    std::vector<std::string> files;
    std::string exe;                  // where the program copy goes
    std::optional<std::string> root;  // the expected root, relative ("" is the base itself)
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

std::string under(const TempFolder& base, const std::string& relative) {
    return relative.empty() ? base.path() : base / relative;
}

void build_layout(const TempFolder& base, const Layout& layout) {
    for (const std::string& folder : layout.folders) make_folders(base / folder);
    for (const std::string& file : layout.files) {
        const std::string path = base / file;
        make_folders(path.substr(0, path.find_last_of('\\')));
        write_file(path, "not a package\n");
    }
    const std::string exe = base / layout.exe;
    make_folders(exe.substr(0, exe.find_last_of('\\')));
    copy_file(built_program("ostrelo.exe"), exe);
}

// Runs the copy and checks the root line and the log file against the expectation.
void check_start_up(const TempFolder& base, const Layout& layout) {
    const ProgramRun run = run_program(base / layout.exe, {}, base.path(), kRunDeadline);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 101u) << "the build without a window layer ends as a failed build";
    const std::vector<std::string> lines = split_lines(run.output);
    ASSERT_GE(lines.size(), 2u) << run.output;
    EXPECT_EQ(lines[0], "[ostrelo] Starting up...");
    if (!layout.root) {
        EXPECT_EQ(lines[1], "[ostrelo] WARNING: could not locate pelmar/ package from exe path");
        EXPECT_TRUE(find_files(base.path(), "ostrelo_app.log").empty()) << "no root, so no log file";
        return;
    }
    const std::string root = under(base, *layout.root);
    EXPECT_EQ(lines[1], "[ostrelo] Project root: " + root);
    const std::string log_path = (root.back() == '\\' ? root : root + "\\") + "logs\\ostrelo_app.log";
    const std::optional<std::string> log = read_file(log_path);
    ASSERT_TRUE(log) << "expected the log at " << log_path;
    const std::vector<std::string> logged = split_lines(*log);
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[0], "[ostrelo] Starting up...");
    EXPECT_EQ(logged[1], "[ostrelo] Project root: " + root);
    EXPECT_EQ(find_files(base.path(), "ostrelo_app.log").size(), 1u);
}

class RootSearch : public ::testing::TestWithParam<Layout> {};

TEST_P(RootSearch, RealProgramInLayout) {
    TempFolder base;
    build_layout(base, GetParam());
    check_start_up(base, GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Layouts, RootSearch,
    ::testing::Values(
        Layout{"three_levels_below", {"tools\\pelmar"}, {}, "tools\\studio\\bin\\ostrelo.exe", "tools"},
        Layout{"own_folder_first", {"tools\\pelmar", "tools\\studio\\bin\\pelmar"}, {},
               "tools\\studio\\bin\\ostrelo.exe", "tools\\studio\\bin"},
        Layout{"plain_file_named_pelmar_is_passed_over", {"tools\\studio\\pelmar"}, {"tools\\studio\\bin\\pelmar"},
               "tools\\studio\\bin\\ostrelo.exe", "tools\\studio"},
        Layout{"fifth_ancestor_is_the_last_tested", {"a\\b\\pelmar"}, {}, "a\\b\\c\\d\\e\\f\\g\\ostrelo.exe", "a\\b"},
        Layout{"sixth_ancestor_is_not_tested", {"a\\pelmar"}, {}, "a\\b\\c\\d\\e\\f\\g\\ostrelo.exe", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// A drive root has no parent: the search tests it and stops. The runner maps a spare drive
// letter to an empty folder and names it in OSTRELO_TEST_DRIVE.
class DriveRootSearch : public ::testing::TestWithParam<Layout> {};

TEST_P(DriveRootSearch, ProgramAtDriveRoot) {
    const std::optional<std::string> drive = get_env("OSTRELO_TEST_DRIVE");
    if (!drive) GTEST_SKIP() << "no spare drive mapped (OSTRELO_TEST_DRIVE unset)";
    TempFolder base(*drive + "\\");
    ASSERT_EQ(base.path(), *drive + "\\");
    build_layout(base, GetParam());
    check_start_up(base, GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Layouts, DriveRootSearch,
    ::testing::Values(Layout{"root_holds_pelmar", {"pelmar"}, {}, "ostrelo.exe", ""},
                      Layout{"nothing_above_a_drive_root", {}, {}, "ostrelo.exe", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The whole start-up as the program writes it, without any interpreter on the machine.
TEST(StartUp, LinesOfARunWithoutPython) {
    TempFolder base;
    const Layout layout{"", {"studio\\pelmar"}, {}, "studio\\ostrelo.exe", "studio"};
    build_layout(base, layout);
    const ProgramRun run = run_program(base / layout.exe, {}, base.path(), kRunDeadline);
    ASSERT_FALSE(run.timed_out);
    const std::string root = base / "studio";
    const std::vector<std::string> lines = split_lines(run.output);
    ASSERT_EQ(lines.size(), 6u) << run.output;
    EXPECT_EQ(lines[2], "[ostrelo] Conda python not found, using system PATH");
    const std::string failed = "[ostrelo] Failed to spawn Python server: ";
    const std::string advice = ". Make sure 'python' is in PATH (conda activate base).";
    ASSERT_GT(lines[3].size(), failed.size() + advice.size()) << lines[3];
    EXPECT_EQ(lines[3].substr(0, failed.size()), failed);
    EXPECT_EQ(lines[3].substr(lines[3].size() - advice.size()), advice);
    EXPECT_EQ(lines[3].find(".."), std::string::npos) << "the system's text keeps no full stop of its own";
    EXPECT_EQ(lines[4], "[ostrelo] This Windows build has no window layer (the WebView2 SDK is not available)");
    EXPECT_EQ(lines[5], "[ostrelo] Shutting down Python server...");
    // Only append_host_log lines reach the file.
    EXPECT_EQ(read_file(root + "\\logs\\ostrelo_app.log"),
              lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n");
}

}  // namespace
}  // namespace ostrelo
