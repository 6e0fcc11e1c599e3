// The POSIX side of the platform seam against the real system: spawn contract, kill, pipes,
// loopback sockets and their owners.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "loopback_listener.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "temp_dir.h"

namespace ostrelo {
namespace {

using testing::LoopbackListener;
using testing::TempDir;

// The tests share one platform object, the one the programs use.
platform::Platform& os() { return platform::host_platform(); }

// Reads until the end of the stream, which comes only when the last process holding the write end
// has closed it. A call therefore also waits for a short-lived child. A read error ends it in the
// same way and returns what came so far.
std::string read_all(platform::ByteReader& reader) {
    std::string out;
    char buffer[512];
    for (;;) {
        Result<std::size_t> got = reader.read(buffer, sizeof buffer);
        if (!got || got.value() == 0) return out;
        out.append(buffer, got.value());
    }
}

TEST(PosixSpawn, PipesOnlyTheErrorStreamAndRunsInTheWorkingDir) {
    TempDir dir;
    ::setenv("OSTRELO_TEST_MARK", "inherited", 1);
    // The argument after the script becomes $0 in the shell, so "argzero" in the output shows that
    // arguments arrive in order and unsplit.
    Result<std::unique_ptr<platform::ChildProcess>> child = os().spawn_server(
        {"/bin/sh", {"-c", "echo out; echo \"err $(pwd) $OSTRELO_TEST_MARK $0\" >&2", "argzero"}, dir.path()});
    ASSERT_TRUE(child) << child.error().message;
    std::unique_ptr<platform::ByteReader> pipe = child.value()->take_stderr();
    ASSERT_NE(pipe, nullptr);
    // The pipe is handed over once; a second call has nothing left to give.
    EXPECT_EQ(child.value()->take_stderr(), nullptr);
    // An exact comparison, so the "out" line from standard output must not be in the pipe.
    EXPECT_EQ(read_all(*pipe), "err " + dir.path() + " inherited argzero\n");
    ::waitpid(static_cast<pid_t>(child.value()->id()), nullptr, 0);
}

TEST(PosixSpawn, MissingProgramIsAnErrorWithThePlatformText) {
    Result<std::unique_ptr<platform::ChildProcess>> child =
        os().spawn_server({"ostrelo-no-such-python", {"-m", "pelmar.server"}, std::nullopt});
    // A program that can't be found has to surface from the spawn call itself, not as a child that
    // starts and then exits.
    ASSERT_FALSE(child);
    EXPECT_EQ(child.error().message, "No such file or directory");
}

TEST(PosixSpawn, ChildGetsTheDefaultSigpipeBack) {
    // The host ignores SIGPIPE; a child writing into a closed pipe must still die of it.
    Result<std::unique_ptr<platform::ChildProcess>> child =
        os().spawn_server({"/bin/sh", {"-c", "grep SigIgn /proc/self/status >&2"}, std::nullopt});
    ASSERT_TRUE(child);
    const std::string line = read_all(*child.value()->take_stderr());
    ::waitpid(static_cast<pid_t>(child.value()->id()), nullptr, 0);
    // The line has a label, a colon and a hexadecimal mask. stoull skips the blank after the
    // colon.
    const unsigned long long ignored = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
    // Signal n is bit n - 1 of the mask. SIGPIPE is 13 on Linux, so bit 12, or 0x1000, must be
    // clear.
    EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << line;
}

TEST(PosixKill, KillsARunningChildAndCountsAnEndedOneAsKilled) {
    Result<std::unique_ptr<platform::ChildProcess>> sleeper = os().spawn_server({"sleep", {"30"}, std::nullopt});
    ASSERT_TRUE(sleeper);
    ASSERT_TRUE(sleeper.value()->kill());
    int status = 0;
    ::waitpid(static_cast<pid_t>(sleeper.value()->id()), &status, 0);
    // Ended by a signal and not by its own exit, so the sleep was really cut short.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    Result<std::unique_ptr<platform::ChildProcess>> quick = os().spawn_server({"true", {}, std::nullopt});
    ASSERT_TRUE(quick);
    EXPECT_EQ(read_all(*quick.value()->take_stderr()), "");  // it has ended: its pipe is closed
    EXPECT_TRUE(quick.value()->kill());                      // not reaped yet
    ::waitpid(static_cast<pid_t>(quick.value()->id()), nullptr, 0);
    EXPECT_TRUE(quick.value()->kill());  // reaped: ESRCH counts as killed too
}

TEST(PosixWait, TellsHowTheChildEndedAndLeavesItToTheKill) {
    struct Case {
        const char* script;
        // The flag says whether a signal ended the child. The number is then the signal, and the
        // exit code otherwise: {false, 3} and {true, 9}.
        platform::ExitStatus status;
    };
    for (const Case& c : {Case{"exit 3", {false, 3}}, Case{"kill -9 $$", {true, 9}}}) {
        SCOPED_TRACE(c.script);
        Result<std::unique_ptr<platform::ChildProcess>> child =
            os().spawn_server({"/bin/sh", {"-c", c.script}, std::nullopt});
        ASSERT_TRUE(child);
        Result<platform::ExitStatus> ended = child.value()->wait_for_exit();
        ASSERT_TRUE(ended) << ended.error().message;
        EXPECT_EQ(ended.value(), c.status);
        // Not reaped: its group can't have gone to another process, so the kill stays safe.
        int status = 0;
        // Returns the pid only while the ended child still waits to be reaped. Had wait_for_exit
        // reaped it, this would return -1.
        EXPECT_EQ(::waitpid(static_cast<pid_t>(child.value()->id()), &status, WNOHANG),
                  static_cast<pid_t>(child.value()->id()));
    }
}

// Works for processes that aren't children of the test, where waitpid can't be used. A zombie
// counts as gone, because it runs no more and its reaping is up to its parent.
bool process_gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in brackets may itself hold brackets or blanks, so the state is looked up after the
    // last one: "123 (sleep) Z 1" has " Z " there. A missing file leaves the text empty and no
    // bracket is found.
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || text.compare(close + 1, 3, " Z ") == 0;  // missing or a zombie
}

// Polls, since a killed process may take a moment to disappear. The state is tested before the
// deadline, so a process that is already gone passes whatever the limit.
bool gone_within(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!process_gone(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The first line of `reader` as a pid.
pid_t read_pid(platform::ByteReader& reader) {
    std::string line;
    char c;
    // Reads byte by byte and stops at the newline. Reading to the end of the stream would block
    // for as long as the background sleep holds the pipe open.
    while (line.find('\n') == std::string::npos) {
        Result<std::size_t> got = reader.read(&c, 1);
        if (!got || got.value() == 0) break;
        line += c;
    }
    // atoi gives 0 when no digits arrived, and the callers' check for a positive pid catches that.
    return static_cast<pid_t>(std::atoi(line.c_str()));
}

TEST(PosixKill, ReachesWhatTheServerStarted) {
    // The server leads its own group; a worker it starts (here a sleep) is in it too.
    Result<std::unique_ptr<platform::ChildProcess>> server =
        os().spawn_server({"/bin/sh", {"-c", "sleep 30 & echo $! >&2; wait"}, std::nullopt});
    ASSERT_TRUE(server);
    const pid_t server_pid = static_cast<pid_t>(server.value()->id());
    // A process whose group id equals its own pid leads the group.
    EXPECT_EQ(::getpgid(server_pid), server_pid);
    // The server's group must not be the test's own, or a kill of the group would hit the test as
    // well.
    EXPECT_NE(::getpgid(server_pid), ::getpgrp());
    std::unique_ptr<platform::ByteReader> pipe = server.value()->take_stderr();
    const pid_t worker = read_pid(*pipe);
    ASSERT_GT(worker, 0);
    // Membership in the server's group is what lets one kill reach the worker too.
    EXPECT_EQ(::getpgid(worker), server_pid);

    ASSERT_TRUE(server.value()->kill());
    // The worker is a child of the shell and not of this test, so its end is watched through
    // /proc.
    EXPECT_TRUE(gone_within(worker, std::chrono::seconds(5))) << "the worker outlived the kill";
    ::waitpid(server_pid, nullptr, 0);
}

// The shell exits at once and leaves its sleep running, so the server has ended while its group
// still has a live member.
TEST(PosixReap, LeavesNoZombieAndEndsWhatTheEndedServerLeftRunning) {
    Result<std::unique_ptr<platform::ChildProcess>> server =
        os().spawn_server({"/bin/sh", {"-c", "sleep 30 & echo $! >&2; exit 3"}, std::nullopt});
    ASSERT_TRUE(server);
    const pid_t server_pid = static_cast<pid_t>(server.value()->id());
    std::unique_ptr<platform::ByteReader> pipe = server.value()->take_stderr();
    const pid_t worker = read_pid(*pipe);
    ASSERT_GT(worker, 0);
    Result<platform::ExitStatus> ended = server.value()->wait_for_exit();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended.value(), (platform::ExitStatus{false, 3}));
    EXPECT_TRUE(process_gone(server_pid)) << "a zombie until reaped";
    // process_gone also accepts a missing entry. That the file is still there shows the server is
    // a zombie, whose pid can't be given to another process yet.
    EXPECT_TRUE(std::ifstream("/proc/" + std::to_string(server_pid) + "/stat").good());

    // Takes the zombie away and also ends the rest of the group. After it the pid is free for
    // reuse, so a later kill must not signal it.
    server.value()->reap();
    EXPECT_FALSE(std::ifstream("/proc/" + std::to_string(server_pid) + "/stat").good()) << "the zombie stayed";
    EXPECT_TRUE(gone_within(worker, std::chrono::seconds(5))) << "the worker outlived its server";
    EXPECT_TRUE(server.value()->kill()) << "a reaped server counts as killed, and its id is not signalled";
}

// SIGKILL can't be caught, so no clean-up code in the host runs and the server's end has to be
// arranged beforehand.
TEST(PosixSpawn, ServerDiesWithAHostKilledBySigkill) {
    // A stand-in host in a process of its own: it starts the server, reports its pid and waits.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t host = ::fork();
    ASSERT_GE(host, 0);
    // The forked process must never return into the test runner, so this branch ends in pause and
    // _exit.
    if (host == 0) {
        ::close(report[0]);
        Result<std::unique_ptr<platform::ChildProcess>> server = os().spawn_server({"sleep", {"30"}, std::nullopt});
        // Sends -1 when the spawn failed, which the parent's check for a positive pid turns into a
        // failure.
        const pid_t pid = server ? static_cast<pid_t>(server.value()->id()) : -1;
        (void)::write(report[1], &pid, sizeof pid);
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    pid_t server = -1;
    ASSERT_EQ(::read(report[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
    ::close(report[0]);
    ASSERT_GT(server, 0);
    // The server must be alive before the host is killed; otherwise the last check would pass
    // without proving anything.
    EXPECT_FALSE(process_gone(server));

    ::kill(host, SIGKILL);
    ::waitpid(host, nullptr, 0);
    EXPECT_TRUE(gone_within(server, std::chrono::seconds(5))) << "the server outlived its host";
}

using platform::LoopbackAddress;
using platform::PortListener;

TEST(PosixNet, ConnectsAndReportsTheListenersOwner) {
    LoopbackListener listener;
    ASSERT_GT(listener.port, 0);
    // The listener never accepts, but the system completes the connection from its backlog, so the
    // connect still succeeds.
    Result<std::unique_ptr<platform::TcpStream>> stream =
        os().connect_loopback(LoopbackAddress::ipv4, listener.port, std::nullopt);
    ASSERT_TRUE(stream) << stream.error().message;
    EXPECT_FALSE(os().connect_loopback(LoopbackAddress::ipv6, listener.port, std::nullopt)) << "only on 127.0.0.1";

    const auto self = static_cast<platform::ProcessId>(::getpid());
    // One listening socket, owned by this process alone; the false says it doesn't belong to
    // another account.
    EXPECT_EQ(os().port_listeners(listener.port), std::optional(std::vector<PortListener>{{{self}, false}}));
    EXPECT_EQ(os().parent_process(::getpid()), std::optional<platform::ProcessId>(::getppid()));
}

TEST(PosixNet, ListenerOnTheIpv6LoopbackCountsForThePort) {
    LoopbackListener v4;
    ASSERT_GT(v4.port, 0);
    // Takes the same port number on ::1. The listener sets the socket to IPv6 only, so it doesn't
    // clash with the one on 127.0.0.1.
    LoopbackListener v6(AF_INET6, v4.port);
    if (v6.port == 0) GTEST_SKIP() << "no IPv6 loopback here, or the port is taken on it";
    EXPECT_TRUE(os().connect_loopback(LoopbackAddress::ipv6, v6.port, std::chrono::milliseconds(500)));
    const auto self = static_cast<platform::ProcessId>(::getpid());
    // One entry for each socket, not for each process: the same owner appears twice.
    EXPECT_EQ(os().port_listeners(v4.port), std::optional(std::vector<PortListener>{{{self}, false}, {{self}, false}}));
}

TEST(PosixNet, ListenerOfAnotherAccountIsMarkedSo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another account";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // nobody's listener, like a proxy of another account
        std::uint16_t port = 0;
        // The group is changed first, because once the user id is dropped the process no longer
        // has the right to change it.
        if (::setresgid(65534, 65534, 65534) == 0 && ::setresuid(65534, 65534, 65534) == 0) {
            // Static, so the socket stays open after this block ends and while the process pauses.
            // A plain local would be closed at the brace.
            static LoopbackListener listener;
            port = listener.port;
        }
        (void)::write(ready[1], &port, sizeof port);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    std::uint16_t port = 0;
    // Waits until the other process is listening, or has reported port 0 because a step failed.
    ASSERT_EQ(::read(ready[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ::close(ready[0]);
    // Asked while the process is alive, as its socket goes away with it. The checks come after the
    // kill, so a failing one leaves no process behind.
    const std::optional<std::vector<PortListener>> listeners = os().port_listeners(port);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ASSERT_GT(port, 0);
    // The owner's pid is still found, and the true marks the account as a different one.
    EXPECT_EQ(listeners, std::optional(std::vector<PortListener>{{{static_cast<platform::ProcessId>(other)}, true}}));
}

TEST(PosixNet, ClosedPortIsRefusedAndHasNoListeners) {
    std::uint16_t port;
    {
        // Binds only to learn a free port number; the inner scope then closes the socket, so
        // nothing listens there.
        LoopbackListener gone;
        port = gone.port;
    }
    EXPECT_FALSE(os().connect_loopback(LoopbackAddress::ipv4, port, std::nullopt));
    // An empty list means the lookup worked and found nobody, which differs from no answer at all.
    EXPECT_EQ(os().port_listeners(port), std::optional(std::vector<PortListener>{}));
}

TEST(PosixNet, ReadTimesOutOnASilentPeer) {
    LoopbackListener listener;
    Result<std::unique_ptr<platform::TcpStream>> stream =
        os().connect_loopback(LoopbackAddress::ipv4, listener.port, std::chrono::milliseconds(500));
    ASSERT_TRUE(stream);
    char buffer[8];
    const auto start = std::chrono::steady_clock::now();
    // The peer never sends, so only the 50 ms limit can end this read.
    Result<std::size_t> got = stream.value()->read(buffer, sizeof buffer, std::chrono::milliseconds(50));
    ASSERT_FALSE(got);
    // A timeout has to be told apart from a closed connection, which would be a successful read of
    // 0 bytes.
    EXPECT_EQ(got.error().code, ETIMEDOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(PosixThreads, ContextThreadGetsTheStackItAskedFor) {
    std::size_t stack = 0;
    // The lambda may capture locals by reference because the call joins the thread before it
    // returns.
    ASSERT_TRUE(os().run_on_thread_with_stack(8 * 1024 * 1024, [&] {
        pthread_attr_t attr;
        // Asks for the attributes of the running thread, so the size is the one it really got and
        // not a default.
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    }));
    // The system may round a stack size up, so more than asked for is accepted.
    EXPECT_GE(stack, 8u * 1024 * 1024);  // set before the join returned, so the work really ran
}

// Started with standard streams closed (`2>&-`), the host must not let its later error-stream
// writes land in the next file it opens.
class ClosedStandardStreams : public ::testing::TestWithParam<std::set<int>> {};

// Runs in a child that closes `closed`, starts the platform as the programs do, opens a file and
// writes a line to the error stream. Answers what went wrong, or nothing.
std::string start_with_closed_streams(const std::set<int>& closed, const std::string& opened_path) {
    struct stat before[3] = {};
    // Notes which file each stream refers to before any is closed, to compare with later.
    for (int fd = 0; fd <= 2; ++fd) ::fstat(fd, &before[fd]);
    for (int fd : closed) ::close(fd);

    // A new object rather than the shared one, so that its constructor runs after the streams were
    // closed.
    platform::PosixPlatform os;
    // open returns the lowest free number, so 0, 1 or 2 here would mean that the start-up left a
    // gap. The test below also catches -1 from a failed open.
    const int file = ::open(opened_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (file <= 2) return "the file opened after start-up got standard stream " + std::to_string(file);
    os.write_stderr("[ostrelo] a line for the error stream\n");
    struct stat null_device {};
    ::stat("/dev/null", &null_device);
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat now {};
        if (::fstat(fd, &now) != 0) return "standard stream " + std::to_string(fd) + " is still closed";
        // A closed stream must now be the null device, and one left open must still be the file it
        // was.
        const struct stat& expected = closed.count(fd) != 0 ? null_device : before[fd];
        // Device and inode number together identify a file, whatever descriptor it is reached
        // through.
        if (now.st_dev != expected.st_dev || now.st_ino != expected.st_ino) {
            return "standard stream " + std::to_string(fd) +
                   (closed.count(fd) ? " is not the null device" : " changed");
        }
    }
    struct stat written {};
    ::fstat(file, &written);
    // The file is new and empty, so any size above 0 is the error-stream line that went astray.
    if (written.st_size != 0) return "the error-stream line went into the file opened after start-up";
    return "";
}

TEST_P(ClosedStandardStreams, GetTheNullDeviceBeforeAnythingIsOpened) {
    TempDir dir;
    int report[2];
    // Made before the fork and before any stream is closed; the child reports through it because
    // its standard streams may be gone.
    ASSERT_EQ(::pipe(report), 0);
    // The streams are closed in a forked child, as the test runner needs its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        const std::string problem = start_with_closed_streams(GetParam(), dir / "opened");
        (void)!::write(report[1], problem.data(), problem.size());
        ::_exit(0);
    }
    ::close(report[1]);
    std::string problem;
    char buffer[256];
    // Reads to the end of the stream, which comes only because the parent closed its own write end
    // above. A child without a problem writes nothing, so the loop ends at once.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        problem.append(buffer, static_cast<std::size_t>(n));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A crashed child would also leave the report empty, so a normal exit is required before the
    // empty text counts as success.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(problem, "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ClosedStandardStreams,
                         ::testing::Values(std::set<int>{0, 1, 2}, std::set<int>{2}, std::set<int>{0}, std::set<int>{1, 2},
                                           std::set<int>{}),
                         [](const auto& info) {
                             std::string name = "closed";
                             // A set is sorted, so {1, 2} always gives "closed_1_2".
                             for (int fd : info.param) name += "_" + std::to_string(fd);
                             // The empty set gets a name of its own, as the loop would leave just
                             // "closed".
                             return info.param.empty() ? std::string("none_closed") : name;
                         });
// clang-format on

}  // namespace
}  // namespace ostrelo
