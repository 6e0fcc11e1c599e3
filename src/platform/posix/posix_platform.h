// The POSIX implementation of the platform seam; split over several files by concern.
#pragma once

#include "platform/platform.h"

namespace ostrelo::platform {

Error error_from_errno(int code);

class PosixPlatform final : public Platform {
public:
    // Gives any closed standard stream (0, 1, 2) the null device and ignores SIGPIPE; made
    // before anything else opens a file (host_platform() is the programs' first call).
    PosixPlatform();

    PathStyle path_style() const override { return PathStyle::posix; }
    InterpreterLayout interpreter_layout() const override;

    std::optional<std::string> executable_path() override;
    bool is_directory(const std::string& path) override;
    bool exists(const std::string& path) override;
    std::optional<std::string> profile_dir() override;

    Result<void> set_env(const std::string& name, const std::string& value) override;
    Result<std::unique_ptr<ChildProcess>> spawn_server(const SpawnRequest& request) override;

    bool create_directories(const std::string& path) override;
    bool append_to_file(const std::string& path, std::string_view bytes) override;
    std::optional<std::uint64_t> file_size(const std::string& path) override;
    bool replace_file(const std::string& from, const std::string& to) override;
    void write_stderr(std::string_view bytes) override;

    Result<std::unique_ptr<TcpStream>> connect_loopback(LoopbackAddress address, std::uint16_t port,
                                                        std::optional<std::chrono::milliseconds> timeout) override;
    std::optional<std::vector<PortListener>> port_listeners(std::uint16_t port) override;
    std::optional<ProcessId> parent_process(ProcessId pid) override;

    void sleep_for(std::chrono::milliseconds duration) override;
    Result<void> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) override;
    Result<void> start_detached_thread(std::function<void()> work) override;
};

}  // namespace ostrelo::platform
