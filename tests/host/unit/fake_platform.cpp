/*
 * Plays the operating system from containers in memory: a test fills in the script, the code under
 * test calls in, and what it did is recorded for the test to read. Scripted reads and port probes
 * are used up from the front, so the order of calls decides which entry answers. Files and folders
 * are exact path texts, with nothing resolved or normalised. Spawned children share their counters
 * with the platform, so a test can read them after the child is gone.
 */
#include "fake_platform.h"

#include <cstring>

namespace ostrelo::testing {
namespace {

// Serves one canned reply and files each request with the platform. It holds a reference to the
// platform's list, so it must not outlive the platform.
class FakeStream final : public platform::TcpStream {
public:
    FakeStream(std::string reply, std::vector<std::string>& requests)
        : m_reply(std::move(reply)), m_requests(requests) {}
    Result<void> write_all(std::string_view bytes) override {
        m_requests.emplace_back(bytes);
        return {};
    }
    Result<std::size_t> read(char* buffer, std::size_t capacity, std::chrono::milliseconds) override {
        // Past the end this gives 0, the end of the stream. A reply of 10 bytes read 4 at a time
        // comes as 4, 4, 2 and then 0.
        const std::size_t n = std::min(capacity, m_reply.size() - m_at);
        std::memcpy(buffer, m_reply.data() + m_at, n);
        m_at += n;
        return n;
    }

private:
    std::string m_reply;
    std::size_t m_at = 0;
    std::vector<std::string>& m_requests;
};

}  // namespace

Result<std::size_t> FakeReader::read(char* buffer, std::size_t capacity) {
    *largest_request = std::max(*largest_request, capacity);
    if (m_chunks.empty()) {
        // The error stays in place, so each further read fails the same way.
        if (m_final_error) return *m_final_error;
        return std::size_t{0};
    }
    std::string& chunk = m_chunks.front();
    // A chunk larger than the buffer stays at the front with its rest: 5 bytes read 3 at a time
    // come as 3 and 2, never mixed with the next chunk.
    const std::size_t n = std::min(capacity, chunk.size());
    std::memcpy(buffer, chunk.data(), n);
    chunk.erase(0, n);
    if (chunk.empty()) m_chunks.pop_front();
    return n;
}

FakePlatform::FakePlatform(platform::PathStyle style) : m_style(style) {}

platform::InterpreterLayout FakePlatform::interpreter_layout() const {
    if (m_style == platform::PathStyle::windows) {
        return {".venv/Scripts/python.exe", "AppData/Local/Programs/Miniconda3/python.exe", "python"};
    }
    return {".venv/bin/python", "miniconda3/bin/python", "python3"};
}

Result<void> FakePlatform::set_env(const std::string& name, const std::string& value) {
    // The exchange clears the error as it is returned, so only one call fails and later ones
    // succeed.
    if (env_error_for) return *std::exchange(env_error_for, std::nullopt);
    env_set.emplace_back(name, value);
    return {};
}

Result<std::unique_ptr<platform::ChildProcess>> FakePlatform::spawn_server(const platform::SpawnRequest& request) {
    // Recorded before the scripted error is looked at, so failed attempts count too.
    spawned.push_back(request);
    if (spawn_error) return *spawn_error;
    auto child = std::make_unique<FakeChild>(next_pid, std::make_unique<FakeReader>(next_child_stderr), Result<void>{});
    // The shared counters are taken while `child` is still ours; after the move below it is null.
    child_kills.push_back(child->kills);
    child_reaps.push_back(child->reaps);
    child_exits.push_back(child->exit);
    return std::unique_ptr<platform::ChildProcess>(std::move(child));
}

bool FakePlatform::create_directories(const std::string& path) {
    if (files.count(path) != 0) return false;
    directories.insert(path);
    return true;
}

bool FakePlatform::append_to_file(const std::string& path, std::string_view bytes) {
    if (unwritable.count(path) != 0) return false;
    // The folder must exist and be a folder, as on a real disk.
    const std::size_t cut = path.find_last_of(m_style == platform::PathStyle::windows ? "\\/" : "/");
    if (cut != std::string::npos && directories.count(path.substr(0, cut)) == 0) return false;
    files.insert(path);
    file_contents[path].append(bytes);
    return true;
}

std::optional<std::uint64_t> FakePlatform::file_size(const std::string& path) {
    if (files.count(path) == 0) return std::nullopt;
    // A file listed without contents counts as empty: the lookup creates an empty text, and the
    // size is 0.
    return file_contents[path].size();
}

bool FakePlatform::replace_file(const std::string& from, const std::string& to) {
    if (files.count(from) == 0 || unwritable.count(to) != 0) return false;
    files.erase(from);
    files.insert(to);
    file_contents[to] = std::move(file_contents[from]);
    file_contents.erase(from);
    return true;
}

Result<std::unique_ptr<platform::TcpStream>> FakePlatform::connect_loopback(
    platform::LoopbackAddress address, std::uint16_t, std::optional<std::chrono::milliseconds> timeout) {
    const bool v6 = address == platform::LoopbackAddress::ipv6;
    // The time-out tells the two kinds of connect apart: with one it is the peer check, answered
    // from the scripted replies; without one it is a probe, answered from the queue.
    if (timeout) {  // the peer check
        const std::optional<std::string>& reply = v6 ? http_reply_v6 : http_reply;
        if (!reply) return Error{111, "Connection refused"};
        http_addresses.push_back(address);
        return std::unique_ptr<platform::TcpStream>(std::make_unique<FakeStream>(*reply, http_requests));
    }
    ++plain_connects;
    std::deque<Probe>& queue = v6 ? probes_v6 : probes;
    // An exhausted queue refuses, so a test scripts only the attempts that matter.
    Probe probe = Probe::refused;
    if (!queue.empty()) {
        probe = queue.front();
        queue.pop_front();
    }
    if (probe == Probe::refused) return Error{111, "Connection refused"};
    return std::unique_ptr<platform::TcpStream>(std::make_unique<FakeStream>("", http_requests));
}

std::optional<platform::ProcessId> FakePlatform::parent_process(platform::ProcessId pid) {
    const auto found = parents.find(pid);
    if (found == parents.end()) return std::nullopt;
    return found->second;
}

}  // namespace ostrelo::testing
