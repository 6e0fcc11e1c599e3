// Server launch and kill on POSIX: fork and exec with a piped error stream. The server leads a
// process group of its own, so a kill reaches what it started, and it dies with the host.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <utility>

#include "platform/posix/posix_platform.h"

namespace ostrelo::platform {
namespace {

class FdReader final : public ByteReader {
public:
    explicit FdReader(int fd) : m_fd(fd) {}
    FdReader(const FdReader&) = delete;
    FdReader& operator=(const FdReader&) = delete;
    ~FdReader() override { ::close(m_fd); }

    Result<std::size_t> read(char* buffer, std::size_t capacity) override {
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, capacity);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno == EINTR) continue;
            if (errno == EPIPE) return std::size_t{0};
            return error_from_errno(errno);
        }
    }

private:
    int m_fd;
};

class PosixChild final : public ChildProcess {
public:
    PosixChild(pid_t pid, int stderr_fd) : m_pid(pid), m_stderr(std::make_unique<FdReader>(stderr_fd)) {}

    ProcessId id() const override { return static_cast<ProcessId>(m_pid); }
    std::unique_ptr<ByteReader> take_stderr() override { return std::move(m_stderr); }

    Result<void> kill() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_reaped) return {};  // its id may belong to another process by now
        // The whole group: the server and the workers it started (ffmpeg and the like).
        // Until `reap` the zombie keeps the group's id, so the signal still succeeds;
        // ESRCH covers a group that has ended and been reaped by somebody else.
        if (::kill(-m_pid, SIGKILL) == 0 || errno == ESRCH) return {};
        return error_from_errno(errno);
    }

    Result<ExitStatus> wait_for_exit() override {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) != 0) {
            if (errno != EINTR) return error_from_errno(errno);
        }
        return ExitStatus{info.si_code != CLD_EXITED, info.si_status};
    }

    std::optional<ExitStatus> ended() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_reaped) return std::nullopt;
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT | WNOHANG) != 0 || info.si_pid == 0) {
            return std::nullopt;
        }
        return ExitStatus{info.si_code != CLD_EXITED, info.si_status};
    }

    void reap() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_reaped) return;
        // While the zombie holds its id, the group's id is still the server's alone.
        (void)::kill(-m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {}
        m_reaped = true;
    }

private:
    pid_t m_pid;
    std::mutex m_mutex;  // a kill never meets a reap halfway
    bool m_reaped = false;
    std::unique_ptr<ByteReader> m_stderr;
};

// Closes the descriptors it holds unless released.
struct PipeEnds {
    int read = -1, write = -1;
    ~PipeEnds() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

// Moves `fd` above the standard streams, so the dup2 calls below cannot overwrite it.
int above_standard_streams(int fd) { return fd > STDERR_FILENO ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, 3); }

// Makes `fd` the descriptor `target` of the program about to be run.
void install_as(int fd, int target) {
    if (fd == target) {
        ::fcntl(fd, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
    } else {
        ::dup2(fd, target);
    }
}

// The forked child up to exec. Only async-signal-safe calls: the host may have threads.
[[noreturn]] void run_child(char* const* argv, const char* working_dir, int error_write, int exec_write, pid_t host) {
    exec_write = above_standard_streams(exec_write);
    const auto fail = [exec_write](int code) {
        (void)::write(exec_write, &code, sizeof code);
        ::_exit(127);
    };
    // Dies with the host however the host ends, a SIGKILL included, so no orphan keeps the port.
    // The signal follows the thread that forked: the host spawns from its main thread.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail(errno);
    if (::getppid() != host) ::_exit(127);  // the host ended before the line above took effect
    ::setpgid(0, 0);

    // The host ignores SIGPIPE, and an ignored signal would stay ignored across exec.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    error_write = above_standard_streams(error_write);
    const int null_out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_out < 0) fail(errno);
    install_as(null_out, STDOUT_FILENO);
    install_as(error_write, STDERR_FILENO);
    if (working_dir != nullptr && ::chdir(working_dir) != 0) fail(errno);
    // execvp searches PATH only for a name without "/", as the shell does.
    ::execvp(argv[0], argv);
    fail(errno);
    ::_exit(127);
}

}  // namespace

Result<std::unique_ptr<ChildProcess>> PosixPlatform::spawn_server(const SpawnRequest& request) {
    PipeEnds error_pipe;
    int fds[2];
    // Close-on-exec on both ends: the child gets only the copy dup2'ed onto its fd 2.
    if (::pipe2(fds, O_CLOEXEC) != 0) return error_from_errno(errno);
    error_pipe.read = fds[0];
    error_pipe.write = fds[1];
    // Carries the errno of a failed exec back to us; a successful exec closes it empty.
    PipeEnds exec_pipe;
    if (::pipe2(fds, O_CLOEXEC) != 0) return error_from_errno(errno);
    exec_pipe.read = fds[0];
    exec_pipe.write = fds[1];

    // Everything the child needs is made before the fork: after it, only async-signal-safe calls.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const char* working_dir = request.working_dir ? request.working_dir->c_str() : nullptr;
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) return error_from_errno(errno);
    if (pid == 0) {
        run_child(argv.data(), working_dir, error_pipe.write, exec_pipe.write, parent);
    }
    // Both sides set the group, so it holds whichever runs first.
    ::setpgid(pid, pid);
    ::close(std::exchange(error_pipe.write, -1));
    ::close(std::exchange(exec_pipe.write, -1));

    int exec_errno = 0;
    ssize_t n;
    do {
        n = ::read(exec_pipe.read, &exec_errno, sizeof exec_errno);
    } while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(sizeof exec_errno)) {
        ::waitpid(pid, nullptr, 0);  // it never ran the program; reap it here
        return error_from_errno(exec_errno);
    }

    auto child = std::make_unique<PosixChild>(pid, std::exchange(error_pipe.read, -1));
    return std::unique_ptr<ChildProcess>(std::move(child));
}

}  // namespace ostrelo::platform
