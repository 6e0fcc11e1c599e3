// Helpers of the tests that run under wine (or Windows): temporary folders, files, running a
// program, and a platform that records the error stream.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"

namespace ostrelo::win32_testing {

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    explicit TempFolder(std::string existing_root);  // empties an existing folder (a drive root) instead
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    const std::string& path() const { return m_path; }
    // `relative` under this folder, joined with a backslash.
    std::string operator/(const std::string& relative) const;

private:
    std::string m_path;
    bool m_remove_self = true;
};

// Removes what is at `path`, a whole tree for a folder. Missing is fine.
void remove_tree(const std::string& path);
void make_folders(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
std::optional<std::string> read_file(const std::string& path);
void copy_file(const std::string& from, const std::string& to);
bool path_exists(const std::string& path);
// Every file below `folder` whose name is `name`.
std::vector<std::string> find_files(const std::string& folder, const std::string& name);

// The folder of the running test program; the programs under test are built beside it.
std::string own_folder();
std::string built_program(const std::string& file_name);

struct ProgramRun {
    DWORD exit_code = 0;
    std::string output;  // standard output and error together
    bool timed_out = false;
};
// Runs `program` with `args` in `working_dir`, waiting at most `deadline`.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& working_dir,
                       std::chrono::milliseconds deadline);

// Waits until `path` exists, at most `deadline`.
bool wait_for_file(const std::string& path, std::chrono::milliseconds deadline);

// Splits at LF; a final piece without LF is a line too.
std::vector<std::string> split_lines(const std::string& text);

// The real Win32 platform, except that the error stream is recorded.
class RecordingPlatform final : public platform::Platform {
public:
    std::string stderr_text;

    platform::PathStyle path_style() const override { return m_os.path_style(); }
    platform::InterpreterLayout interpreter_layout() const override { return m_os.interpreter_layout(); }
    std::optional<std::string> executable_path() override { return m_os.executable_path(); }
    bool is_directory(const std::string& path) override { return m_os.is_directory(path); }
    bool exists(const std::string& path) override { return m_os.exists(path); }
    std::optional<std::string> profile_dir() override { return m_os.profile_dir(); }
    Result<void> set_env(const std::string& name, const std::string& value) override {
        return m_os.set_env(name, value);
    }
    Result<std::unique_ptr<platform::ChildProcess>> spawn_server(const platform::SpawnRequest& request) override {
        return m_os.spawn_server(request);
    }
    bool create_directories(const std::string& path) override { return m_os.create_directories(path); }
    bool append_to_file(const std::string& path, std::string_view bytes) override {
        return m_os.append_to_file(path, bytes);
    }
    std::optional<std::uint64_t> file_size(const std::string& path) override { return m_os.file_size(path); }
    bool replace_file(const std::string& from, const std::string& to) override { return m_os.replace_file(from, to); }
    void write_stderr(std::string_view bytes) override { stderr_text.append(bytes); }
    Result<std::unique_ptr<platform::TcpStream>> connect_loopback(
        platform::LoopbackAddress address, std::uint16_t port,
        std::optional<std::chrono::milliseconds> timeout) override {
        return m_os.connect_loopback(address, port, timeout);
    }
    std::optional<std::vector<platform::PortListener>> port_listeners(std::uint16_t port) override {
        return m_os.port_listeners(port);
    }
    std::optional<platform::ProcessId> parent_process(platform::ProcessId pid) override {
        return m_os.parent_process(pid);
    }
    void sleep_for(std::chrono::milliseconds duration) override { m_os.sleep_for(duration); }
    Result<void> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) override {
        return m_os.run_on_thread_with_stack(stack_bytes, std::move(work));
    }
    Result<void> start_detached_thread(std::function<void()> work) override {
        return m_os.start_detached_thread(std::move(work));
    }

private:
    platform::Win32Platform m_os;
};

// Sets an environment variable for this test and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

std::optional<std::string> get_env(const std::string& name);

}  // namespace ostrelo::win32_testing
