// The Win32 implementation of the platform seam; split over several files by concern.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace ostrelo::platform {

// The system's text for `code` (FormatMessageW), without its line break and final full stop.
Error error_from_win32(DWORD code);
// Call it straight after the failing function, since another system call may replace the thread's
// last error.
inline Error last_win32_error() { return error_from_win32(::GetLastError()); }

// Owns one kernel handle; closes it once.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
    // Leaves `other` empty, so only one of the two closes the handle.
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        // Closes the handle held so far before taking the new one.
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    HANDLE get() const { return m_handle; }
    // CreateFileW fails with INVALID_HANDLE_VALUE, most others with null.
    bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    // Gives up ownership without closing. append_to_file uses it to see the result of CloseHandle
    // itself, and Win32Child to leave its job open.
    HANDLE release() {
        HANDLE h = m_handle;
        m_handle = nullptr;
        return h;
    }
    void reset(HANDLE handle = nullptr) {
        // Neither failure value may reach CloseHandle: INVALID_HANDLE_VALUE is also the pseudo
        // handle of the current process.
        if (valid()) ::CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle = nullptr;
};

// Holds no data members of its own; what a call needs comes from its arguments or from the system.
class Win32Platform final : public Platform {
public:
    PathStyle path_style() const override { return PathStyle::windows; }
    InterpreterLayout interpreter_layout() const override;

    std::optional<std::string> executable_path() override;
    bool is_directory(const std::string& path) override;
    bool exists(const std::string& path) override;
    std::optional<std::string> profile_dir() override;

    Result<void> set_env(const std::string& name, const std::string& value) override;
    Result<std::unique_ptr<ChildProcess>> spawn_server(const SpawnRequest& request) override;

    // Makes missing parents too. An existing folder counts as success, an existing file of that
    // name as failure.
    bool create_directories(const std::string& path) override;
    bool append_to_file(const std::string& path, std::string_view bytes) override;
    std::optional<std::uint64_t> file_size(const std::string& path) override;
    bool replace_file(const std::string& from, const std::string& to) override;
    void write_stderr(std::string_view bytes) override;

    // Without a `timeout` the connect blocks until the system itself gives up.
    Result<std::unique_ptr<TcpStream>> connect_loopback(LoopbackAddress address, std::uint16_t port,
                                                        std::optional<std::chrono::milliseconds> timeout) override;
    // Nullopt means the IPv4 table could not be read; an empty list means that no matching
    // listener was found.
    std::optional<std::vector<PortListener>> port_listeners(std::uint16_t port) override;
    std::optional<ProcessId> parent_process(ProcessId pid) override;

    void sleep_for(std::chrono::milliseconds duration) override;
    // Blocks until `work` has finished, unlike start_detached_thread, which returns once the
    // thread is started.
    Result<void> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) override;
    Result<void> start_detached_thread(std::function<void()> work) override;
};

}  // namespace ostrelo::platform
