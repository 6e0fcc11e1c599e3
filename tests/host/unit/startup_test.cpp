// Root search, interpreter choice and the server's launch contract, over the fake platform.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "supervisor/interpreter.h"
#include "supervisor/project_root.h"
#include "supervisor/server_launch.h"

namespace ostrelo {
namespace {

using platform::PathStyle;
using testing::FakePlatform;

// Checks how the host finds the project root, picks a Python interpreter and starts the server,
// without touching the real system. The tests fill a FakePlatform with an executable path,
// folders, files or errors, call one supervisor function, then compare its result and what the
// fake recorded. Two tables drive the root search and the interpreter choice, and single tests
// cover launch, logging and environment. Each test builds its own fake, so no state passes between
// them.
struct RootCase {
    const char* name;
    PathStyle style;
    // Without a value the search gives no root, even when a matching folder such as /pelmar
    // exists.
    std::optional<std::string> exe;
    // Full paths of the folders that exist, the package folder included. The expected root is the
    // parent of such an entry.
    std::vector<std::string> directories;
    // Plain files are kept apart from folders: a file named pelmar beside the executable is passed
    // over and the search goes on upwards.
    std::vector<std::string> files;
    std::optional<std::string> root;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RootCase. Without it a failure would print the raw bytes of the parameter.
void PrintTo(const RootCase& c, std::ostream* out) { *out << c.name; }

class RootSearch : public ::testing::TestWithParam<RootCase> {};

// The search starts in the executable's own folder and climbs at most five levels. For
// /a/b/c/d/e/f/host it tests /a/b/c/d/e/f, then /a/b/c/d/e and so on up to /a, the fifth ancestor.
// One more level in front, as in /r/a/b/c/d/e/f/host, puts /r out of reach.
TEST_P(RootSearch, FindsTheFirstFolderHoldingThePackage) {
    const RootCase& c = GetParam();
    FakePlatform os(c.style);
    os.exe = c.exe;
    os.directories.insert(c.directories.begin(), c.directories.end());
    os.files.insert(c.files.begin(), c.files.end());
    EXPECT_EQ(find_project_root(os), c.root);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, RootSearch,
    ::testing::Values(
        RootCase{"third_folder_tested", PathStyle::windows, R"(C:\tools\studio\bin\host.exe)", {R"(C:\tools\pelmar)"}, {}, R"(C:\tools)"},
        RootCase{"own_folder_first", PathStyle::windows, R"(C:\tools\studio\bin\host.exe)",
                 {R"(C:\tools\studio\bin\pelmar)", R"(C:\tools\pelmar)"}, {}, R"(C:\tools\studio\bin)"},
        RootCase{"plain_file_is_no_root", PathStyle::windows, R"(C:\tools\studio\bin\host.exe)", {R"(C:\tools\pelmar)"},
                 {R"(C:\tools\studio\bin\pelmar)"}, R"(C:\tools)"},
        RootCase{"drive_root_tested_last", PathStyle::windows, R"(C:\host.exe)", {R"(C:\pelmar)"}, {}, R"(C:\)"},
        RootCase{"drive_root_ends_search", PathStyle::windows, R"(C:\host.exe)", {}, {}, std::nullopt},
        RootCase{"fifth_ancestor_is_last", PathStyle::posix, "/a/b/c/d/e/f/host", {"/a/pelmar"}, {}, "/a"},
        RootCase{"sixth_ancestor_not_searched", PathStyle::posix, "/r/a/b/c/d/e/f/host", {"/r/pelmar"}, {}, std::nullopt},
        RootCase{"posix_build_folder", PathStyle::posix, "/work/main/build/src/ostrelo", {"/work/main/pelmar"}, {}, "/work/main"},
        RootCase{"executable_unknown", PathStyle::posix, std::nullopt, {"/pelmar"}, {}, std::nullopt},
        RootCase{"no_parent_folder", PathStyle::posix, "ostrelo", {"pelmar"}, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct InterpreterCase {
    const char* name;
    PathStyle style;
    // Without a root there is no venv candidate, and the choice starts with Conda.
    std::optional<std::string> root;
    // The user's home folder, under which Miniconda is looked for. With neither a profile nor a
    // root, only the system PATH is left.
    std::optional<std::string> profile;
    // Interpreter files that exist. The Windows entries mix both separators because the part after
    // the root or profile keeps its forward slashes, and the text must match the candidate
    // exactly.
    std::vector<std::string> present;
    std::string program;
    // Written without its line feed, which the test adds. It can name a candidate other than
    // program, as in the invalid Unicode case.
    std::string log_line;
};

void PrintTo(const InterpreterCase& c, std::ostream* out) { *out << c.name; }

class InterpreterChoice : public ::testing::TestWithParam<InterpreterCase> {};

TEST_P(InterpreterChoice, PrefersVenvThenCondaThenPath) {
    const InterpreterCase& c = GetParam();
    FakePlatform os(c.style);
    os.profile = c.profile;
    os.files.insert(c.present.begin(), c.present.end());
    EXPECT_EQ(select_python_interpreter(os, c.root), c.program);
    // Compares the whole error stream, so a second line or a missing one fails too.
    EXPECT_EQ(os.stderr_text, c.log_line + "\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, InterpreterChoice,
    ::testing::Values(
        InterpreterCase{"venv_wins_over_conda", PathStyle::windows, R"(C:\work\studio)", R"(C:\Users\ana)",
                        {R"(C:\work\studio\.venv/Scripts/python.exe)", R"(C:\Users\ana\AppData/Local/Programs/Miniconda3/python.exe)"},
                        R"(C:\work\studio\.venv/Scripts/python.exe)",
                        R"([ostrelo] Using project venv python: C:\work\studio\.venv/Scripts/python.exe)"},
        InterpreterCase{"conda_without_root", PathStyle::windows, std::nullopt, R"(C:\Users\ana)",
                        {R"(C:\Users\ana\AppData/Local/Programs/Miniconda3/python.exe)"},
                        R"(C:\Users\ana\AppData/Local/Programs/Miniconda3/python.exe)",
                        R"([ostrelo] Using conda python: C:\Users\ana\AppData/Local/Programs/Miniconda3/python.exe)"},
        InterpreterCase{"windows_path_fallback", PathStyle::windows, std::nullopt, std::nullopt, {}, "python",
                        "[ostrelo] Conda python not found, using system PATH"},
        InterpreterCase{"linux_venv", PathStyle::posix, "/srv/studio", "/home/ana",
                        {"/srv/studio/.venv/bin/python", "/home/ana/miniconda3/bin/python"}, "/srv/studio/.venv/bin/python",
                        "[ostrelo] Using project venv python: /srv/studio/.venv/bin/python"},
        InterpreterCase{"linux_conda", PathStyle::posix, "/srv/studio", "/home/ana", {"/home/ana/miniconda3/bin/python"},
                        "/home/ana/miniconda3/bin/python", "[ostrelo] Using conda python: /home/ana/miniconda3/bin/python"},
        InterpreterCase{"linux_python3_from_path", PathStyle::posix, "/srv/studio", "/home/ana", {}, "python3",
                        "[ostrelo] Conda python not found, using system PATH"},
        // Named in the log with U+FFFD, but not started: the fallback runs instead.
        InterpreterCase{"invalid_unicode_candidate", PathStyle::windows, std::nullopt, "C:\\Users\\an\xED\xA0\x80",
                        {"C:\\Users\\an\xED\xA0\x80\\AppData/Local/Programs/Miniconda3/python.exe"}, "python",
                        "[ostrelo] Using conda python: C:\\Users\\an\xEF\xBF\xBD\\AppData/Local/Programs/Miniconda3/python.exe"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Interpreter, WithoutRootLogsToTheErrorStreamOnly) {
    FakePlatform os(PathStyle::posix);
    select_python_interpreter(os, std::nullopt);
    // The log belongs under the root, so without one the fake must hold neither a folder nor a
    // file afterwards.
    EXPECT_TRUE(os.directories.empty());
    EXPECT_TRUE(os.file_contents.empty());
}

TEST(ServerLaunch, StartsThePackageInTheRootAndLogsThePid) {
    FakePlatform os(PathStyle::windows);
    // Only the root is set up here; the logs folder below it is not.
    os.directories.insert(R"(C:\work\studio)");
    os.next_pid = 31337;
    std::unique_ptr<platform::ChildProcess> child = spawn_backend_server(os, "python", R"(C:\work\studio)");
    ASSERT_NE(child, nullptr);
    // Stops the test here if nothing was recorded, because indexing an empty vector below would be
    // undefined.
    ASSERT_EQ(os.spawned.size(), 1u);
    EXPECT_EQ(os.spawned[0].program, "python");
    // With -m, Python looks for the package in its working directory first, which is why the root
    // must be the working directory checked next.
    EXPECT_EQ(os.spawned[0].args, (std::vector<std::string>{"-m", "pelmar.server", "--verbose"}));
    EXPECT_EQ(os.spawned[0].working_dir, std::optional<std::string>(R"(C:\work\studio)"));
    EXPECT_EQ(os.stderr_text, "[ostrelo] Python server spawned (PID: 31337)\n");
    EXPECT_EQ(os.file_contents[R"(C:\work\studio\logs\ostrelo_app.log)"], os.stderr_text);
}

TEST(ServerLaunch, FailureIsLoggedAndGivesNoChild) {
    FakePlatform os(PathStyle::posix);
    os.spawn_error = Error{2, "No such file or directory"};
    EXPECT_EQ(spawn_backend_server(os, "python3", std::nullopt), nullptr);
    // A failed start is still recorded by the fake, so the request can be inspected.
    EXPECT_FALSE(os.spawned.at(0).working_dir.has_value());  // the host's own working directory
    EXPECT_EQ(os.stderr_text,
              "[ostrelo] Failed to spawn Python server: No such file or directory. Make sure 'python' is in PATH "
              "(conda activate base).\n");
}

TEST(ServerEnvironment, SetsTheThreeVariablesInOrder) {
    FakePlatform os(PathStyle::posix);
    ASSERT_TRUE(prepare_server_environment(os));
    // A vector of pairs makes the order and the number of variables count, not just their values.
    EXPECT_EQ(os.env_set,
              (std::vector<std::pair<std::string, std::string>>{{"FLASH_ATTENTION_SKIP_CUDA_BUILD_CHECK", "TRUE"},
                                                                {"TQDM_DISABLE", "1"},
                                                                {"HF_HUB_DISABLE_PROGRESS_BARS", "1"}}));
}

TEST(ServerEnvironment, ReportsAFailure) {
    FakePlatform os(PathStyle::posix);
    os.env_error_for = Error{22, "Invalid argument"};
    const Result<void> result = prepare_server_environment(os);
    // Must stop the test on success, since the next line reads an error that would not be there.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "Invalid argument");
}

}  // namespace
}  // namespace ostrelo
