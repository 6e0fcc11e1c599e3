// Interpreter choice, server launch, error-stream copy and kill on the real Win32 platform,
// with a small Windows program standing in for the server.
#include <gtest/gtest.h>

#include <future>

#include "platform/win32/wide_text.h"
#include "supervisor/backend_slot.h"
#include "supervisor/interpreter.h"
#include "supervisor/server_launch.h"
#include "supervisor/stderr_pump.h"
#include "win32_test_support.h"

namespace ostrelo {
namespace {

using namespace win32_testing;

constexpr std::chrono::seconds kDeadline{20};
const std::string kFakeServer = "win32_fake_server.exe";
const std::string kReport = "fake_server_report.txt";

// Lets paths be compared the way Windows treats them, without regard to case. The cast to unsigned
// char matters because tolower is undefined for negative values, which bytes above 0x7F can be as
// plain char. Those bytes are part of UTF-8 names.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// rfind with position 0 tests for a prefix only, so a key is matched at the start of a line. The
// first match wins: key "stderr" on the line "stderr=pipe" gives "pipe".
std::string report_value(const std::string& report, const std::string& key) {
    for (const std::string& line : split_lines(report)) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    // Names the key in the failure message, and cannot be mistaken for a value that was reported
    // empty.
    return "<missing " + key + ">";
}

// Unlike the other keys, "arg" repeats, one line for each argument. The order of the lines is
// kept, so the result can be compared with the whole command line.
std::vector<std::string> report_args(const std::string& report) {
    std::vector<std::string> args;
    for (const std::string& line : split_lines(report)) {
        if (line.rfind("arg=", 0) == 0) args.push_back(line.substr(4));
    }
    return args;
}

std::string read_report(const std::string& folder) {
    const std::string path = folder + "\\" + kReport;
    // EXPECT and not ASSERT, as ASSERT cannot be used in a function that returns a value. After a
    // time-out the result may be empty, and the caller's own checks then fail too.
    EXPECT_TRUE(wait_for_file(path, kDeadline)) << "the stand-in server never wrote " << path;
    return read_file(path).value_or("");
}

// Holds a process open so its end and exit code can be read after a kill.
struct Watched {
    platform::UniqueHandle handle;
    // Has to be built while the process object still exists. As long as the handle is open the
    // system does not give the process id to another process. SYNCHRONIZE is for the wait, the
    // query right for the exit code.
    explicit Watched(platform::ProcessId pid)
        : handle(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid))) {}
    // Returns nothing when the deadline passes and also when the wait itself fails, so an empty
    // result alone does not prove that the process is running. A deadline of 0 only looks and does
    // not wait.
    std::optional<DWORD> exit_code_within(std::chrono::milliseconds deadline) const {
        if (::WaitForSingleObject(handle.get(), static_cast<DWORD>(deadline.count())) != WAIT_OBJECT_0)
            return std::nullopt;
        // Read only after the wait has succeeded; before that the call would report the code for a
        // process that is still active.
        DWORD code = 0;
        ::GetExitCodeProcess(handle.get(), &code);
        return code;
    }
};

// The Miniconda location in the real profile folder, made for one test and removed after.
class MinicondaInProfile {
public:
    // Creates nothing: it notes the paths and whether the folder is there already. That has to be
    // noted before create() runs, or the test's own folder would look like a real installation.
    explicit MinicondaInProfile(platform::Platform& os) {
        const std::optional<std::string> profile = os.profile_dir();
        if (!profile) return;
        // Spelled with the same mix of separators that the interpreter choice is expected to
        // return, since python() is compared with it character by character. The file helpers get
        // the spelling with backslashes only.
        m_python = *profile + "\\AppData/Local/Programs/Miniconda3/python.exe";
        m_folder = *profile + "\\AppData\\Local\\Programs\\Miniconda3";
        m_preexisting = path_exists(m_folder);
    }
    ~MinicondaInProfile() {
        // Depends on m_created and not on whether the folder exists, so a real installation is
        // left in place.
        if (m_created) remove_tree(m_folder);
    }
    // False when a real installation is there already (left alone) or the profile is unknown.
    bool create() {
        if (m_python.empty() || m_preexisting) return false;
        make_folders(m_folder);
        // An empty file is enough, because the choice looks only at whether something is there and
        // does not run it.
        write_file(m_folder + "\\python.exe", "");
        m_created = true;
        return true;
    }
    const std::string& python() const { return m_python; }
    bool preexisting() const { return m_preexisting; }

private:
    std::string m_python, m_folder;
    bool m_preexisting = false, m_created = false;
};

TEST(ProfileFolder, IsTheKnownFolderOfTheUser) {
    platform::Win32Platform os;
    const std::optional<std::string> profile = os.profile_dir();
    ASSERT_TRUE(profile);
    EXPECT_TRUE(os.is_directory(*profile)) << *profile;
    // With no slash in the profile path, the slashes in the logged conda path can only come from
    // the part added to it.
    EXPECT_EQ(profile->find('/'), std::string::npos);
}

struct InterpreterCase {
    const char* name;
    bool venv;
    bool conda;
    const char* expected;         // "venv", "conda" or "path"
    bool venv_is_folder = false;  // anything at the path counts, a folder too
};

void PrintTo(const InterpreterCase& c, std::ostream* out) { *out << c.name; }

class InterpreterChoice : public ::testing::TestWithParam<InterpreterCase> {};

TEST_P(InterpreterChoice, LogsTheMixedSeparatorPath) {
    const InterpreterCase& c = GetParam();
    RecordingPlatform os;
    MinicondaInProfile conda(os);
    // Checked before anything is set up: a real installation would be chosen in the cases that
    // expect "python", and it must not be touched.
    if (conda.preexisting()) GTEST_SKIP() << "a real Miniconda is installed in this profile";
    TempFolder root;
    if (c.venv) {
        make_folders(root / ".venv\\Scripts");
        if (c.venv_is_folder) make_folders(root / ".venv\\Scripts\\python.exe");
        else write_file(root / ".venv\\Scripts\\python.exe", "");
    }
    if (c.conda) {
        ASSERT_TRUE(conda.create());
    }

    const std::string program = select_python_interpreter(os, root.path());

    std::string expected_line;
    if (std::string(c.expected) == "venv") {
        EXPECT_EQ(program, root.path() + "\\.venv/Scripts/python.exe");
        expected_line = "[ostrelo] Using project venv python: " + program;
    } else if (std::string(c.expected) == "conda") {
        EXPECT_EQ(program, conda.python());
        expected_line = "[ostrelo] Using conda python: " + program;
    } else {
        // A bare name and not a path: finding the program is left to the spawn, whose search order
        // the ProgramLookup tests cover.
        EXPECT_EQ(program, "python");
        expected_line = "[ostrelo] Conda python not found, using system PATH";
    }
    // Compared in full, so a candidate that was passed over must not leave a line of its own. The
    // log file must hold the same single line.
    EXPECT_EQ(os.stderr_text, expected_line + "\n");
    EXPECT_EQ(read_file(root / "logs\\ostrelo_app.log"), expected_line + "\n");
}

// The first case has both interpreters and must give the project's. The last has only a folder
// named python.exe in the project and must still give that path.
INSTANTIATE_TEST_SUITE_P(Candidates, InterpreterChoice,
                         ::testing::Values(InterpreterCase{"project_wins_over_conda", true, true, "venv"},
                                           InterpreterCase{"conda_without_project", false, true, "conda"},
                                           InterpreterCase{"neither", false, false, "path"},
                                           InterpreterCase{"project_path_is_a_folder", true, false, "venv", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InterpreterChoice, NoRootSkipsTheProjectAndLogsNothingToDisk) {
    RecordingPlatform os;
    MinicondaInProfile conda(os);
    if (conda.preexisting()) GTEST_SKIP() << "a real Miniconda is installed in this profile";
    EXPECT_EQ(select_python_interpreter(os, std::nullopt), "python");
    EXPECT_EQ(os.stderr_text, "[ostrelo] Conda python not found, using system PATH\n");
}

// A project whose venv interpreter is the stand-in server, as the start-up would launch it.
class ProjectWithServer : public ::testing::Test {
protected:
    void SetUp() override {
        make_folders(root / "pelmar");
        make_folders(root / ".venv\\Scripts");
        copy_file(built_program(kFakeServer), root / ".venv\\Scripts\\python.exe");
        for (const EnvironmentSetting& setting : kServerEnvironment) {
            // The names the launch sets are taken over with no value first, so what the server
            // reports comes from prepare_server_environment and not from the shell that runs the
            // tests.
            saved.push_back(std::make_unique<ScopedEnv>(std::string(setting.name), std::nullopt));
        }
    }

    // The start-up's own steps: environment, interpreter, spawn.
    std::unique_ptr<platform::ChildProcess> start(const char* mode) {
        // The mode and the settings must be in place before the spawn, as the child gets its
        // environment at creation. The object is a member, so the mode lasts until the test ends.
        mode_env = std::make_unique<ScopedEnv>("OSTRELO_FAKE_SERVER", std::string(mode));
        EXPECT_TRUE(prepare_server_environment(os).ok());
        program = select_python_interpreter(os, root.path());
        return spawn_backend_server(os, program, root.path());
    }

    // Declared first and so destroyed last: the environment is put back and the platform is gone
    // before the folder is removed.
    TempFolder root;
    RecordingPlatform os;
    std::string program;
    std::vector<std::unique_ptr<ScopedEnv>> saved;
    std::unique_ptr<ScopedEnv> mode_env;
};

TEST_F(ProjectWithServer, LaunchContract) {
    std::unique_ptr<platform::ChildProcess> child = start("wait");
    ASSERT_TRUE(child) << os.stderr_text;
    // Opened while the server is still waiting, so that its exit code can be read after the kill.
    Watched watched(child->id());
    const std::string report = read_report(root.path());
    // The kill comes before the checks, which need only the report text and the log. A failed
    // check then leaves no server running.
    child->kill().ok();

    EXPECT_EQ(program, root.path() + "\\.venv/Scripts/python.exe") << "spawned through the mixed-separator path";
    EXPECT_EQ(report_args(report), (std::vector<std::string>{"-m", "pelmar.server", "--verbose"}));
    EXPECT_EQ(report_value(report, "cwd"), root.path());
    EXPECT_EQ(report_value(report, "env:FLASH_ATTENTION_SKIP_CUDA_BUILD_CHECK"), "TRUE");
    EXPECT_EQ(report_value(report, "env:TQDM_DISABLE"), "1");
    EXPECT_EQ(report_value(report, "env:HF_HUB_DISABLE_PROGRESS_BARS"), "1");
    EXPECT_EQ(report_value(report, "stdout"), "char") << "the null device";
    EXPECT_EQ(report_value(report, "stderr"), "pipe");
    EXPECT_EQ(report_value(report, "console_window"), "no");
    const HANDLE own_stdin = ::GetStdHandle(STD_INPUT_HANDLE);
    const bool have_stdin = own_stdin != nullptr && own_stdin != INVALID_HANDLE_VALUE;
    // Compares two yes-or-no answers, so the test holds both under a runner with standard input
    // and under one without.
    EXPECT_EQ(report_value(report, "stdin") != "none", have_stdin) << "standard input is passed on as it is";

    const std::string spawned = "[ostrelo] Python server spawned (PID: " + std::to_string(child->id()) + ")";
    EXPECT_EQ(split_lines(read_file(root / "logs\\ostrelo_app.log").value_or("")).back(), spawned);
    EXPECT_EQ(watched.exit_code_within(kDeadline), 1u);
}

TEST_F(ProjectWithServer, ErrorStreamLinesReachTheLog) {
    std::unique_ptr<platform::ChildProcess> child = start("lines");
    ASSERT_TRUE(child) << os.stderr_text;
    std::unique_ptr<platform::ByteReader> pipe = child->take_stderr();
    ASSERT_TRUE(pipe);
    EXPECT_FALSE(child->take_stderr()) << "the pipe moves out once";
    // The copy runs on its own thread so that a stream that does not end can be noticed here,
    // instead of blocking the test for good.
    auto pump = std::async(std::launch::async, [&] { pump_backend_stderr(os, root.path(), std::move(pipe)); });
    if (pump.wait_for(kDeadline) != std::future_status::ready) {
        // The future from std::async waits for its thread when it is destroyed, so leaving through
        // FAIL without this kill would hang.
        child->kill().ok();  // ends the stream, so the pump returns
        FAIL() << "the copy did not end with the server's error stream";
    }

    const std::vector<std::string> logged = split_lines(read_file(root / "logs\\ostrelo_app.log").value_or(""));
    // Valid UTF-8 such as C3 A9 passes unchanged, while the two bytes around the "t" that are not
    // valid UTF-8 each become EF BF BD, the replacement character. An empty line from the server
    // still gets its prefix and is logged.
    const std::vector<std::string> expected{
        "[ostrelo] Using project venv python: " + root.path() + "\\.venv/Scripts/python.exe",
        "[ostrelo] Python server spawned (PID: " + std::to_string(child->id()) + ")",
        "[server] progress",
        "[server] caf\xC3\xA9 ready",
        "[server] ",
        "[server] legacy \xEF\xBF\xBDt\xEF\xBF\xBD",
        "[server] done",
    };
    EXPECT_EQ(logged, expected);
    const std::string text = read_file(root / "logs\\ostrelo_app.log").value_or("");
    // The log keeps bare newlines, so no carriage return from the server's output may reach it.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find("stdout must go nowhere"), std::string::npos);
}

TEST_F(ProjectWithServer, KillAtTheExitRequest) {
    BackendProcessSlot slot;
    slot.child = start("wait");
    ASSERT_TRUE(slot.child) << os.stderr_text;
    Watched watched(slot.child->id());
    read_report(root.path());  // running for sure
    // Drops the start-up lines, so the comparisons below see only what the exit request writes.
    os.stderr_text.clear();

    stop_backend_on_exit_request(os, window::RunEvent::ready, slot);
    EXPECT_EQ(os.stderr_text, "") << "only the exit request counts";
    stop_backend_on_exit_request(os, window::RunEvent::exit_requested, slot);
    EXPECT_EQ(os.stderr_text,
              "[ostrelo] Shutting down Python server...\n[ostrelo] Python server killed\n"
              "[ostrelo] Python server exited: exit code 1\n");
    // The slot is emptied by the first request. That is why the second one below writes its
    // opening line and nothing about a kill or an exit code.
    EXPECT_FALSE(slot.child);
    EXPECT_EQ(watched.exit_code_within(kDeadline), 1u) << "TerminateProcess with exit code 1";

    os.stderr_text.clear();
    stop_backend_on_exit_request(os, window::RunEvent::exit_requested, slot);
    EXPECT_EQ(os.stderr_text, "[ostrelo] Shutting down Python server...\n");
}

TEST_F(ProjectWithServer, KillEndsWhatTheServerStarted) {
    std::unique_ptr<platform::ChildProcess> child = start("worker");
    ASSERT_TRUE(child) << os.stderr_text;
    const std::string report = read_report(root.path());
    // Opened before the kill, while the worker is alive; afterwards its process id could no longer
    // be relied on.
    Watched worker(std::stoul(report_value(report, "worker")));
    ASSERT_TRUE(worker.handle.valid()) << report;
    EXPECT_FALSE(worker.exit_code_within(std::chrono::milliseconds(0))) << "the worker runs";

    EXPECT_TRUE(child->kill().ok());
    // Only the server's own child object is told to kill, yet the worker must end as well, and
    // with the same exit code 1.
    EXPECT_EQ(worker.exit_code_within(kDeadline), 1u) << "the worker is ended with its server";
}

TEST_F(ProjectWithServer, KillOfAnEndedServerCountsAsKilled) {
    BackendProcessSlot slot;
    slot.child = start("exit");
    ASSERT_TRUE(slot.child) << os.stderr_text;
    Watched watched(slot.child->id());
    ASSERT_TRUE(watched.handle.valid());
    // Waits for the server to end by itself with code 3, so that the request below surely meets an
    // ended process and not one about to end.
    EXPECT_EQ(watched.exit_code_within(kDeadline), 3u);
    os.stderr_text.clear();

    stop_backend_on_exit_request(os, window::RunEvent::exit_requested, slot);
    EXPECT_EQ(os.stderr_text,
              "[ostrelo] Shutting down Python server...\n[ostrelo] Python server killed\n"
              "[ostrelo] Python server exited: exit code 3\n");
    EXPECT_EQ(watched.exit_code_within(kDeadline), 3u) << "an ended process keeps its own exit code";
}

TEST_F(ProjectWithServer, WaitTellsTheServersExitCode) {
    std::unique_ptr<platform::ChildProcess> child = start("exit");
    ASSERT_TRUE(child) << os.stderr_text;
    Result<platform::ExitStatus> ended = child->wait_for_exit();
    ASSERT_TRUE(ended) << ended.error().message;
    // Compares the whole status and not only the code, so the flag has to match as well.
    EXPECT_EQ(ended.value(), (platform::ExitStatus{false, 3}));
}

TEST_F(ProjectWithServer, InheritsNoOtherHandleOfTheHost) {
    // An inheritable pipe of the host, as a redirected error stream of the host would be.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Both ends are inheritable, so a spawn that passes on every inheritable handle would give the
    // server its own copy of the write end.
    HANDLE read_end = nullptr, write_end = nullptr;
    ASSERT_TRUE(::CreatePipe(&read_end, &write_end, &inheritable, 0));
    platform::UniqueHandle ours_read(read_end), ours_write(write_end);

    std::unique_ptr<platform::ChildProcess> child = start("wait");
    ASSERT_TRUE(child) << os.stderr_text;
    // Makes sure the server is up when the pipe is tested; before that, a missing writer would
    // prove little.
    read_report(root.path());
    ours_write.reset();
    DWORD available = 0;
    // With our write end closed, the pipe breaks only if nobody else holds a copy. Peeking answers
    // at once, where a blocking read would hang if the server did hold one.
    const BOOL open = ::PeekNamedPipe(ours_read.get(), nullptr, 0, nullptr, &available, nullptr);
    // Fetched before the kill, whose own system calls could replace the error code.
    const DWORD error = ::GetLastError();
    child->kill().ok();
    EXPECT_FALSE(open) << "the server holds the write end, so the host's pipe would never end";
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_BROKEN_PIPE));
}

// Bare program names: own folder, system folder, Windows folder, PATH; never the current one.
class ProgramLookup : public ::testing::Test {
protected:
    void SetUp() override {
        make_folders(place / "path_dir");
        make_folders(place / "current_dir");
        make_folders(place / "report");
        // The test folder goes in front of the old PATH, which is kept, so a copy placed there is
        // found before any other folder in PATH.
        path_env = std::make_unique<ScopedEnv>("PATH", place / "path_dir" + ";" + get_env("PATH").value_or(""));
        wchar_t buffer[MAX_PATH];
        const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, buffer);
        // Put back in TearDown, which runs before the members are destroyed. Windows does not
        // remove a folder that is a process's current directory, so the temporary folder could not
        // be deleted otherwise.
        old_cwd.assign(buffer, n);
        ASSERT_TRUE(::SetCurrentDirectoryW(platform::to_wide(place / "current_dir").c_str()));
    }
    void TearDown() override {
        ::SetCurrentDirectoryW(old_cwd.c_str());
        // This copy lies among the built programs and not in the temporary folder, so it has to be
        // removed by name. The name stays empty in tests that make no such copy.
        if (!own_copy.empty()) remove_tree(own_copy);
    }

    Result<std::unique_ptr<platform::ChildProcess>> spawn(const std::string& program) {
        return os.spawn_server({program, {}, place / "report"});
    }
    // The copies are the same program, so only the path the running one reports tells which of
    // them was started.
    std::string started_exe() { return report_value(read_report(place / "report"), "exe"); }

    TempFolder place;
    platform::Win32Platform os;
    std::unique_ptr<ScopedEnv> path_env;
    std::wstring old_cwd;
    std::string own_copy;
    // As a member it is in effect before the test body runs. In this mode the server ends by
    // itself, so these tests need no kill.
    ScopedEnv mode{"OSTRELO_FAKE_SERVER", std::string("exit")};
};

TEST_F(ProgramLookup, CurrentFolderIsNeverSearched) {
    // The only copy lies in the current folder, so a successful start could only mean that this
    // folder was searched.
    copy_file(built_program(kFakeServer), place / "current_dir\\ostrelo_lookup_probe.exe");
    Result<std::unique_ptr<platform::ChildProcess>> child = spawn("ostrelo_lookup_probe");
    ASSERT_FALSE(child.ok());
    EXPECT_EQ(child.error().code, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(child.error().message.empty());
}

TEST_F(ProgramLookup, PathFolderWithExeAppended) {
    copy_file(built_program(kFakeServer), place / "current_dir\\ostrelo_lookup_probe.exe");
    copy_file(built_program(kFakeServer), place / "path_dir\\ostrelo_lookup_probe.exe");
    // The second name already ends in .EXE, in capitals, and must be found as it is, without a
    // second extension.
    for (const char* name : {"ostrelo_lookup_probe", "ostrelo_lookup_probe.EXE"}) {
        // Without this the second round would find the first round's report at once and read the
        // wrong answer.
        remove_tree(place / "report\\" + kReport);
        Result<std::unique_ptr<platform::ChildProcess>> child = spawn(name);
        ASSERT_TRUE(child.ok()) << name << ": " << child.error().message;
        EXPECT_EQ(lower(started_exe()), lower(place / "path_dir\\ostrelo_lookup_probe.exe")) << name;
    }
}

TEST_F(ProgramLookup, OwnFolderComesBeforePath) {
    // Stored before the copy is made, so TearDown cleans up even if a later step fails.
    own_copy = built_program("ostrelo_lookup_own.exe");
    copy_file(built_program(kFakeServer), own_copy);
    copy_file(built_program(kFakeServer), place / "path_dir\\ostrelo_lookup_own.exe");
    Result<std::unique_ptr<platform::ChildProcess>> child = spawn("ostrelo_lookup_own");
    ASSERT_TRUE(child.ok()) << child.error().message;
    EXPECT_EQ(lower(started_exe()), lower(own_copy));
}

TEST_F(ProgramLookup, SystemFolderComesBeforePath) {
    // cmd.exe lives in the system folder; a copy of ours named so in PATH must lose.
    copy_file(built_program(kFakeServer), place / "path_dir\\cmd.exe");
    // Does not use the spawn helper, which passes no arguments: "/c exit" makes the real cmd.exe
    // end at once.
    Result<std::unique_ptr<platform::ChildProcess>> child = os.spawn_server({"cmd", {"/c", "exit"}, place / "report"});
    ASSERT_TRUE(child.ok()) << child.error().message;
    Watched watched(child.value()->id());
    // Waits for the end before looking for a report, as a copy of ours would write it while
    // running. The exit code itself does not matter.
    watched.exit_code_within(kDeadline);
    EXPECT_FALSE(path_exists(place / "report\\" + kReport)) << "the PATH copy ran instead of the system's";
}

}  // namespace
}  // namespace ostrelo
