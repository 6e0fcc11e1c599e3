// Server launch and kill on POSIX: posix_spawn with a piped error stream.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_platform.h"

extern char** environ;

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
        // We never reap the child, so one that has exited is a zombie and the signal still
        // succeeds; ESRCH covers a child somebody else reaped.
        if (::kill(m_pid, SIGKILL) == 0 || errno == ESRCH) return {};
        return error_from_errno(errno);
    }

private:
    pid_t m_pid;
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

}  // namespace

Result<std::unique_ptr<ChildProcess>> PosixPlatform::spawn_server(const SpawnRequest& request) {
    PipeEnds pipe_ends;
    int fds[2];
    // Close-on-exec on both ends: the child gets only the copy dup2'ed onto its fd 2.
    if (::pipe2(fds, O_CLOEXEC) != 0) return error_from_errno(errno);
    pipe_ends.read = fds[0];
    pipe_ends.write = fds[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends.write, STDERR_FILENO);
    if (request.working_dir) posix_spawn_file_actions_addchdir_np(&actions, request.working_dir->c_str());

    // The host ignores SIGPIPE; an ignored signal would stay ignored across exec.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp searches PATH only for a name without "/", as the shell does.
    const int rc = ::posix_spawnp(&pid, request.program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return error_from_errno(rc);

    auto child = std::make_unique<PosixChild>(pid, pipe_ends.read);
    pipe_ends.read = -1;  // owned by the child's reader now
    return std::unique_ptr<ChildProcess>(std::move(child));
}

}  // namespace ostrelo::platform
