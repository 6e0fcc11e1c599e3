// The operating-system seam of the host. Every piece of host logic (root search, interpreter
// choice, server launch, log, error-stream copy, readiness wait, peer check, exit) talks to the
// system only through `Platform`, so tests drive it with fakes of either path style.
//
// One implementation per platform, chosen in CMake (src/platform/<name>/sources.cmake):
// posix/ (Linux, used here) and win32/. Each defines `host_platform()`.
//
// Text conventions, shared by all implementations:
// - Paths and other texts are `std::string`. POSIX keeps the raw bytes. Windows converts UTF-16
//   to WTF-8 (UTF-8 that may carry an unpaired surrogate as its 3-byte form), so a path that is
//   not valid Unicode survives the round trip and is still detectable as "not valid UTF-8".
// - Error messages are the platform's own wording (strerror / FormatMessageW), without a
//   trailing newline or full stop added by us.
//
// Stability: this header is a contract with the Win32 implementation. Change it only by adding.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace ostrelo::platform {

using ProcessId = std::uint64_t;

// How paths of this platform are spelt; the pure path helpers (common/paths.h) take it.
enum class PathStyle {
    posix,    // "/" separator, "/" root
    windows,  // "\" (and "/") separators, drive ("C:"), UNC ("\\server\share") and verbatim prefixes
};

// Where the host looks for a Python interpreter, relative to the project root and to the
// user's profile folder. Joined to the folder as written, so Windows gets mixed separators
// ("C:\work\studio\.venv/Scripts/python.exe"), as the log lines show them.
struct InterpreterLayout {
    std::string venv_relative;     // POSIX ".venv/bin/python"; Windows ".venv/Scripts/python.exe"
    std::string conda_relative;    // POSIX "miniconda3/bin/python";
                                   // Windows "AppData/Local/Programs/Miniconda3/python.exe"
    std::string fallback_program;  // POSIX "python3"; Windows "python"
};

// A readable byte stream owned by the caller (the read end of the server's error pipe).
// Closing happens in the destructor.
class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Blocks until at least one byte is there, then returns how many were copied (<= capacity).
    // Returns 0 at the end of the stream. A broken pipe (ERROR_BROKEN_PIPE, EPIPE) is the end
    // of the stream, not an error. Interrupted reads (EINTR) are retried inside.
    virtual Result<std::size_t> read(char* buffer, std::size_t capacity) = 0;
};

// How a child process ended.
struct ExitStatus {
    bool signalled = false;  // POSIX: ended by the signal numbered `value`
    std::int64_t value = 0;  // otherwise its exit code
    bool operator==(const ExitStatus& other) const { return signalled == other.signalled && value == other.value; }
};

// A started child process. The destructor closes the handles but never kills or waits.
// The process leads a group of its own (POSIX: a process group; Windows: a job object) that
// holds what it starts, and it dies with the host however the host ends (POSIX: a parent-death
// SIGKILL; Windows: the job kills its processes once the host's handle to it goes).
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    // The operating system's process id.
    virtual ProcessId id() const = 0;
    // Moves the read end of the child's error-stream pipe out; afterwards returns nullptr.
    virtual std::unique_ptr<ByteReader> take_stderr() = 0;
    // Ends the process and its group at once and does not wait for it (POSIX SIGKILL to the
    // group; Windows TerminateJobObject, then TerminateProcess with exit code 1, which decides
    // the outcome). A process that has already ended counts as killed:
    // on Windows an ERROR_ACCESS_DENIED answer followed by a working zero-time wait is success;
    // on POSIX ESRCH and a not yet reaped child are success. Any other refusal is the error.
    virtual Result<void> kill() = 0;
    // Blocks until the process has ended and tells how. It does not reap it: on POSIX it stays
    // a zombie until `reap`, so its id and group are not reused and `kill` stays safe.
    virtual Result<ExitStatus> wait_for_exit() = 0;
    // How the process ended, when it has; none while it runs (or once reaped). Never waits.
    virtual std::optional<ExitStatus> ended() = 0;
    // Once `wait_for_exit` has answered: ends what the process left running in its group and
    // lets the system forget the process (POSIX: no zombie stays). `kill` then does nothing.
    virtual void reap() = 0;
};

// What `spawn_server` starts. Standard output goes to the null device, standard error to a new
// pipe, standard input is inherited, the environment is inherited unchanged.
struct SpawnRequest {
    std::string program;                     // full path, or a bare name to look up
    std::vector<std::string> args;           // without the program itself
    std::optional<std::string> working_dir;  // none: the host's own working directory
};

// The addresses the window's "localhost" reaches: the window's resolver gives both loopback
// addresses for that name (IPv6 first), whatever the hosts file says.
enum class LoopbackAddress { ipv4, ipv6 };  // 127.0.0.1, ::1
inline constexpr LoopbackAddress kLoopbackAddresses[] = {LoopbackAddress::ipv4, LoopbackAddress::ipv6};

// A listening TCP socket on a port that accepts connections to one of the loopback addresses.
struct PortListener {
    std::vector<ProcessId> owners;  // the processes holding it; empty when none can be read
    bool other_account = false;     // known to belong to an account that is not ours
    bool operator==(const PortListener& other) const {
        return owners == other.owners && other_account == other.other_account;
    }
};

// A connected TCP stream. The destructor closes it.
class TcpStream {
public:
    virtual ~TcpStream() = default;
    // Sends every byte or fails.
    virtual Result<void> write_all(std::string_view bytes) = 0;
    // Waits at most `timeout` for data; returns the count read, 0 at the peer's end of stream.
    // A time-out is an error (code ETIMEDOUT / WSAETIMEDOUT).
    virtual Result<std::size_t> read(char* buffer, std::size_t capacity, std::chrono::milliseconds timeout) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    virtual PathStyle path_style() const = 0;
    virtual InterpreterLayout interpreter_layout() const = 0;

    // Full path of the running executable (POSIX /proc/self/exe; Windows GetModuleFileNameW).
    // None when the platform cannot tell.
    virtual std::optional<std::string> executable_path() = 0;
    // True when `path` names a directory, following symbolic links and junctions.
    // Every error (missing, no access, bad name) answers false.
    virtual bool is_directory(const std::string& path) = 0;
    // True when anything exists at `path` (file, directory, device). Errors answer false.
    virtual bool exists(const std::string& path) = 0;
    // The user's profile (home) folder: POSIX $HOME, else the password database;
    // Windows FOLDERID_Profile with no flags and no token. None when unknown.
    virtual std::optional<std::string> profile_dir() = 0;

    // Sets a variable in the host's own environment, which later children inherit.
    virtual Result<void> set_env(const std::string& name, const std::string& value) = 0;

    // Starts `request` as described at SpawnRequest (and ChildProcess), with no console window
    // on Windows (CREATE_NO_WINDOW). POSIX ties the child to the calling thread, so the host
    // spawns from its main thread. A bare program name is looked up as the platform does: POSIX in PATH;
    // Windows with ".exe" appended, in the executable's folder, the system folder, the Windows
    // folder, then PATH (never the current directory). The error's message is the platform's
    // text, for example "No such file or directory" when the program is not found.
    virtual Result<std::unique_ptr<ChildProcess>> spawn_server(const SpawnRequest& request) = 0;

    // Creates `path` and its missing parents. False on failure (callers ignore it).
    virtual bool create_directories(const std::string& path) = 0;
    // Opens `path` for appending (created when missing, shared for read, write and delete on
    // Windows), writes `bytes` at the end, closes it. False on any failure.
    virtual bool append_to_file(const std::string& path, std::string_view bytes) = 0;
    // The size in bytes of the file at `path`; none when it cannot be read (missing included).
    virtual std::optional<std::uint64_t> file_size(const std::string& path) = 0;
    // Renames the file `from` to `to`, replacing what is there. False on failure.
    virtual bool replace_file(const std::string& from, const std::string& to) = 0;
    // Writes `bytes` to the standard error stream in one write. A missing or broken error stream
    // is silently ignored (and never raises SIGPIPE).
    virtual void write_stderr(std::string_view bytes) = 0;

    // Opens a TCP connection to `address`:`port` with a plain blocking connect; no name lookup.
    // With `timeout`, gives up after that long (error code ETIMEDOUT / WSAETIMEDOUT).
    virtual Result<std::unique_ptr<TcpStream>> connect_loopback(LoopbackAddress address, std::uint16_t port,
                                                                std::optional<std::chrono::milliseconds> timeout) = 0;

    // The listening TCP sockets on `port` that accept connections to 127.0.0.1 or ::1 (bound
    // to one of them, to the any-address of its family, or dual-stack to any address), with
    // their owners and whether they are of our account. Linux reads /proc/net/tcp{,6} (uid
    // column) and /proc/<pid>/fd; Windows the owning pid of the TCP tables and its token.
    // None when the tables cannot be read; an empty list when nothing listens.
    virtual std::optional<std::vector<PortListener>> port_listeners(std::uint16_t port) = 0;
    // The parent of process `pid`, or none when it has ended or cannot be asked.
    virtual std::optional<ProcessId> parent_process(ProcessId pid) = 0;

    virtual void sleep_for(std::chrono::milliseconds duration) = 0;

    // Runs `work` on a new thread with a stack of `stack_bytes` and joins it before returning.
    // The error says why the thread could not be started.
    virtual Result<void> run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) = 0;
    // Starts `work` on a new detached thread with the platform's default stack size.
    virtual Result<void> start_detached_thread(std::function<void()> work) = 0;
};

// The implementation for the platform this program was built for.
Platform& host_platform();

}  // namespace ostrelo::platform
