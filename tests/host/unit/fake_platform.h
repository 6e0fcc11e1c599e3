// A scripted stand-in for the operating system, in either path style.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace ostrelo::testing {

class FakeReader final : public platform::ByteReader {
public:
    // Hands out `chunks` one per read, then the end of the stream (or `final_error`).
    explicit FakeReader(std::vector<std::string> chunks, std::optional<Error> final_error = std::nullopt)
        : m_chunks(chunks.begin(), chunks.end()), m_final_error(std::move(final_error)) {}
    ~FakeReader() override { *m_closed = true; }
    Result<std::size_t> read(char* buffer, std::size_t capacity) override;
    std::shared_ptr<bool> closed_flag() const { return m_closed; }
    std::shared_ptr<std::size_t> largest_request = std::make_shared<std::size_t>(0);

private:
    std::deque<std::string> m_chunks;
    std::optional<Error> m_final_error;
    std::shared_ptr<bool> m_closed = std::make_shared<bool>(false);
};

class FakeChild final : public platform::ChildProcess {
public:
    FakeChild(platform::ProcessId pid, std::unique_ptr<platform::ByteReader> stderr_reader, Result<void> kill_result)
        : m_pid(pid), m_stderr(std::move(stderr_reader)), m_kill_result(std::move(kill_result)) {}
    platform::ProcessId id() const override { return m_pid; }
    std::unique_ptr<platform::ByteReader> take_stderr() override { return std::move(m_stderr); }
    Result<void> kill() override {
        ++*kills;
        return m_kill_result;
    }
    // Returns at once with `*exit`: run the thread that waits only once the test has ended it.
    Result<platform::ExitStatus> wait_for_exit() override { return *exit; }
    void reap() override { ++*reaps; }
    // How it ended, as far as the test has ended it (none: it still runs).
    std::optional<platform::ExitStatus> ended() override { return *has_ended; }
    std::shared_ptr<std::optional<platform::ExitStatus>> has_ended =
        std::make_shared<std::optional<platform::ExitStatus>>();
    std::shared_ptr<int> kills = std::make_shared<int>(0);
    std::shared_ptr<int> reaps = std::make_shared<int>(0);
    std::shared_ptr<Result<platform::ExitStatus>> exit =
        std::make_shared<Result<platform::ExitStatus>>(platform::ExitStatus{});

private:
    platform::ProcessId m_pid;
    std::unique_ptr<platform::ByteReader> m_stderr;
    Result<void> m_kill_result;
};

// What a connect to the port finds on one attempt.
enum class Probe { refused, accepts };

class FakePlatform final : public platform::Platform {
public:
    explicit FakePlatform(platform::PathStyle style);

    // --- the scripted world
    std::optional<std::string> exe;
    std::set<std::string> directories;  // exact path texts
    std::set<std::string> files;
    std::optional<std::string> profile;
    std::set<std::string> unwritable;  // append_to_file fails there
    std::map<std::string, std::string> file_contents;
    std::optional<Error> spawn_error;
    std::optional<Error> env_error_for;  // fails the first set_env
    std::optional<Error> thread_error;   // fails start_detached_thread
    // One per connect without time-out to 127.0.0.1 (`probes`) or ::1 (`probes_v6`); refused
    // when empty.
    std::deque<Probe> probes, probes_v6;
    std::optional<std::vector<platform::PortListener>> listeners = std::vector<platform::PortListener>{};
    std::map<platform::ProcessId, platform::ProcessId> parents;
    // Raw answers to the peer check on 127.0.0.1 and ::1; none refuses the connect.
    std::optional<std::string> http_reply, http_reply_v6;

    // --- what the code under test did
    std::string stderr_text;
    std::vector<std::pair<std::string, std::string>> env_set;
    std::vector<platform::SpawnRequest> spawned;
    std::vector<std::chrono::milliseconds> sleeps;
    std::vector<std::string> http_requests;
    std::vector<platform::LoopbackAddress> http_addresses;  // where each peer check connected
    int plain_connects = 0;

    platform::PathStyle path_style() const override { return m_style; }
    platform::InterpreterLayout interpreter_layout() const override;
    std::optional<std::string> executable_path() override { return exe; }
    bool is_directory(const std::string& path) override { return directories.count(path) != 0; }
    bool exists(const std::string& path) override { return directories.count(path) != 0 || files.count(path) != 0; }
    std::optional<std::string> profile_dir() override { return profile; }
    Result<void> set_env(const std::string& name, const std::string& value) override;
    Result<std::unique_ptr<platform::ChildProcess>> spawn_server(const platform::SpawnRequest& request) override;
    bool create_directories(const std::string& path) override;
    bool append_to_file(const std::string& path, std::string_view bytes) override;
    std::optional<std::uint64_t> file_size(const std::string& path) override;
    bool replace_file(const std::string& from, const std::string& to) override;
    void write_stderr(std::string_view bytes) override {
        std::lock_guard<std::mutex> lock(*m_stderr_mutex);  // the copy writes from a thread of its own
        stderr_text.append(bytes);
    }
    Result<std::unique_ptr<platform::TcpStream>> connect_loopback(
        platform::LoopbackAddress address, std::uint16_t port,
        std::optional<std::chrono::milliseconds> timeout) override;
    std::optional<std::vector<platform::PortListener>> port_listeners(std::uint16_t) override { return listeners; }
    std::optional<platform::ProcessId> parent_process(platform::ProcessId pid) override;
    void sleep_for(std::chrono::milliseconds d) override { sleeps.push_back(d); }
    Result<void> run_on_thread_with_stack(std::size_t, std::function<void()> work) override {
        work();
        return {};
    }
    Result<void> start_detached_thread(std::function<void()> work) override {
        if (thread_error) return *thread_error;
        if (defer_threads) {
            deferred.push_back(std::move(work));
        } else {
            work();  // run inline: the tests want the effects at once
        }
        return {};
    }
    // With `defer_threads`, thread bodies wait in `deferred` until the test runs them.
    bool defer_threads = false;
    std::deque<std::function<void()>> deferred;
    void run_next_thread() {
        std::function<void()> work = std::move(deferred.front());
        deferred.pop_front();
        work();
    }

    // The child the next spawn returns gets this pid and error stream.
    platform::ProcessId next_pid = 4242;
    std::vector<std::string> next_child_stderr;
    // Each spawned child's kill count and how its wait ends, in order of spawning.
    std::vector<std::shared_ptr<int>> child_kills, child_reaps;
    std::vector<std::shared_ptr<Result<platform::ExitStatus>>> child_exits;

private:
    platform::PathStyle m_style;
    std::shared_ptr<std::mutex> m_stderr_mutex = std::make_shared<std::mutex>();
};

}  // namespace ostrelo::testing
