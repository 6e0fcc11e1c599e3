// The run callback that stops the server at the exit request.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "fake_platform.h"
#include "supervisor/backend_slot.h"

namespace ostrelo {
namespace {

using testing::FakeChild;
using testing::FakePlatform;
using window::RunEvent;

TEST(ExitRequest, KillsTheServerOnceAndEmptiesTheSlot) {
    FakePlatform os(platform::PathStyle::posix);
    BackendProcessSlot slot;
    auto child = std::make_unique<FakeChild>(7, nullptr, Result<void>{});
    // Taken before the child moves into the slot. The exit request empties the slot and the child
    // goes with it, so the count has to be held from outside to be read afterwards.
    std::shared_ptr<int> kills = child->kills;
    slot.child = std::move(child);

    // Events other than the exit request must leave the server alone: no kill and no line.
    stop_backend_on_exit_request(os, RunEvent::ready, slot);
    EXPECT_EQ(*kills, 0);
    EXPECT_EQ(os.stderr_text, "");

    stop_backend_on_exit_request(os, RunEvent::exit_requested, slot);
    // The second request finds the slot empty. It repeats the shutdown line but kills nothing,
    // which is why the expected text has three lines and not four.
    stop_backend_on_exit_request(os, RunEvent::exit_requested, slot);
    EXPECT_EQ(*kills, 1);
    EXPECT_EQ(slot.child, nullptr);
    EXPECT_EQ(os.stderr_text,
              "[ostrelo] Shutting down Python server...\n[ostrelo] Python server killed\n"
              "[ostrelo] Shutting down Python server...\n");
    EXPECT_TRUE(os.file_contents.empty());  // these lines never reach the log file
}

TEST(ExitRequest, WithoutServerOnlyTheShutdownLine) {
    FakePlatform os(platform::PathStyle::posix);
    BackendProcessSlot slot;
    stop_backend_on_exit_request(os, RunEvent::exit_requested, slot);
    EXPECT_EQ(os.stderr_text, "[ostrelo] Shutting down Python server...\n");
}

TEST(ExitRequest, SaysHowTheServerEnded) {
    struct Case {
        const char* label;
        std::optional<platform::ExitStatus> ended;
        const char* said;
    };
    // The kill succeeds in each case, so the "killed" line is there even for a server that had
    // ended by itself. Only the last line depends on `ended`: {true, 9} reads as signal 9, {false,
    // 3} as exit code 3, and no status adds no line at all.
    for (const Case& c :
         {Case{"killed now", platform::ExitStatus{true, 9}, "[ostrelo] Python server exited: signal 9\n"},
          Case{"ended on its own before", platform::ExitStatus{false, 3},
               "[ostrelo] Python server exited: exit code 3\n"},
          Case{"still ending when the host goes", std::nullopt, ""}}) {
        SCOPED_TRACE(c.label);
        FakePlatform os(platform::PathStyle::posix);
        BackendProcessSlot slot;
        auto child = std::make_unique<FakeChild>(7, nullptr, Result<void>{});
        *child->has_ended = c.ended;
        slot.child = std::move(child);
        stop_backend_on_exit_request(os, RunEvent::exit_requested, slot);
        EXPECT_EQ(os.stderr_text,
                  std::string("[ostrelo] Shutting down Python server...\n[ostrelo] Python server killed\n") + c.said);
        // A server that has not ended yet is looked at for as long as the copy may take, no longer.
        std::chrono::milliseconds waited{0};
        // The fake platform records pauses without sleeping, so their sum is the time the callback
        // would have spent on a real system.
        for (auto pause : os.sleeps) waited += pause;
        EXPECT_LE(waited, kStderrCopyExitWait + kExitStatusLook);
    }
}

TEST(ExitRequest, KillFailureIsReported) {
    FakePlatform os(platform::PathStyle::posix);
    BackendProcessSlot slot;
    // The error's text ends up in the line, its number 1 does not. No exit line follows, since the
    // server was not stopped.
    slot.child = std::make_unique<FakeChild>(7, nullptr, Error{1, "Operation not permitted"});
    stop_backend_on_exit_request(os, RunEvent::exit_requested, slot);
    EXPECT_EQ(os.stderr_text,
              "[ostrelo] Shutting down Python server...\n[ostrelo] Failed to kill server: Operation not permitted\n");
}

// The server's end of its error pipe: what it wrote, then the end of the stream once it is
// killed (a moment later, as a real kill takes), or, when something it left behind still holds
// the pipe, only once the test lets go.
class ServerPipe {
public:
    explicit ServerPipe(bool ends_at_kill) : m_ends_at_kill(ends_at_kill) {}
    void kill() { set(m_killed); }
    void let_go() { set(m_let_go); }
    // Returns once the reader has handed out all its text and been asked for more. By then the
    // copy has taken in everything written so far.
    void wait_until_read() { wait_for(m_read); }

    class Reader final : public platform::ByteReader {
    public:
        Reader(std::shared_ptr<ServerPipe> pipe, std::string written)
            : m_pipe(std::move(pipe)), m_written(std::move(written)) {}
        // Hands out the text first, in pieces no larger than `capacity`. The call after the last
        // piece raises `m_read`, blocks until the pipe is to end, and then returns 0, the end of
        // the stream.
        Result<std::size_t> read(char* buffer, std::size_t capacity) override {
            if (!m_written.empty()) {
                const std::size_t n = m_written.copy(buffer, capacity);
                m_written.erase(0, n);
                return n;
            }
            m_pipe->set(m_pipe->m_read);
            m_pipe->wait_for(m_pipe->m_ends_at_kill ? m_pipe->m_killed : m_pipe->m_let_go);
            // Keeps the stream open a little past the kill. Without the pause the copy might
            // finish by chance before the callback looks, and the test could pass even if the
            // callback did not wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return std::size_t{0};
        }

    private:
        std::shared_ptr<ServerPipe> m_pipe;
        std::string m_written;
    };

private:
    // Flags only go from false to true. The change is made under the mutex that the waiter holds
    // while it checks, so a wake-up cannot slip in between its check and its sleep.
    void set(bool& flag) {
        std::lock_guard<std::mutex> lock(m_mutex);
        flag = true;
        m_changed.notify_all();
    }
    void wait_for(bool& flag) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition is checked before sleeping, so a flag raised before the wait began lets
        // the caller through at once.
        m_changed.wait(lock, [&] { return flag; });
    }

    const bool m_ends_at_kill;
    bool m_killed = false, m_let_go = false, m_read = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// A server that runs until it is killed and then reports signal 9. Its kill also ends the pipe, if
// the pipe is set up that way. It gives out no error stream, because RunningServer hands the
// reader to the copy directly.
class KillableServer final : public platform::ChildProcess {
public:
    explicit KillableServer(std::shared_ptr<ServerPipe> pipe) : m_pipe(std::move(pipe)) {}
    platform::ProcessId id() const override { return 7; }
    std::unique_ptr<platform::ByteReader> take_stderr() override { return nullptr; }
    Result<void> kill() override {
        m_pipe->kill();
        m_killed = true;
        return {};
    }
    Result<platform::ExitStatus> wait_for_exit() override { return platform::ExitStatus{true, 9}; }
    std::optional<platform::ExitStatus> ended() override {
        return m_killed ? std::optional<platform::ExitStatus>(platform::ExitStatus{true, 9}) : std::nullopt;
    }
    void reap() override {}

private:
    std::shared_ptr<ServerPipe> m_pipe;
    std::atomic<bool> m_killed{false};
};

// A server at work, its error stream copied on a thread of its own as the host does it.
struct RunningServer {
    explicit RunningServer(bool pipe_ends_at_kill) : pipe(std::make_shared<ServerPipe>(pipe_ends_at_kill)) {
        slot.child = std::make_unique<KillableServer>(pipe);
        // Must be in the slot before the thread starts: the lambda takes its own reference from
        // there, and the exit callback later waits on the same object.
        slot.stderr_copy = std::make_shared<StderrCopyEnd>();
        // The thread holds `this` and writes to `os`, so the object has to stay where it is until
        // the join.
        copy = std::thread([this, end = slot.stderr_copy] {
            pump_backend_stderr(os, std::nullopt,
                                std::make_unique<ServerPipe::Reader>(pipe, "ready\nsaving to caf\xC3"), end);
        });
        pipe->wait_until_read();  // the half line is held now
    }
    ~RunningServer() {
        // Comes before the join, since a reader waiting for `m_let_go` would otherwise never
        // return. A pipe that ends at the kill does not listen to this, so such a test must have
        // killed the server before this point.
        pipe->let_go();
        copy.join();
    }

    // Used from both threads. The join in the destructor's body runs before any member is
    // destroyed, so the copy never sees a dead platform or pipe.
    FakePlatform os{platform::PathStyle::posix};
    std::shared_ptr<ServerPipe> pipe;
    BackendProcessSlot slot;
    std::thread copy;
};

TEST(ExitRequest, TheCopyWritesTheHalfLineItHoldsBeforeTheHostEnds) {
    RunningServer server(/*pipe_ends_at_kill=*/true);
    // "ready" ended with a newline and was written before the request. The rest has none and is
    // held until the stream ends. Its last byte, C3, opens a two-byte UTF-8 character that never
    // gets its second byte, so it comes out as EF BF BD, the replacement character.
    stop_backend_on_exit_request(server.os, RunEvent::exit_requested, server.slot);
    // What the error stream holds when the callback returns and the host goes on to end.
    EXPECT_EQ(server.os.stderr_text,
              "[server] ready\n[ostrelo] Shutting down Python server...\n[ostrelo] Python server killed\n"
              "[server] saving to caf\xEF\xBF\xBD\n[ostrelo] Python server exited: signal 9\n");
}

TEST(ExitRequest, APipeThatOutlivesTheServerDelaysTheEndOnlySoLong) {
    RunningServer server(/*pipe_ends_at_kill=*/false);
    // Real time on a steady clock, because the wait for the copy blocks on another thread and does
    // not go through the recorded pauses.
    const auto start = std::chrono::steady_clock::now();
    stop_backend_on_exit_request(server.os, RunEvent::exit_requested, server.slot);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the callback gave the copy its full time. The upper one leaves
    // five seconds for a slow machine and still catches a wait without end.
    EXPECT_GE(waited, kStderrCopyExitWait);
    EXPECT_LT(waited, kStderrCopyExitWait + std::chrono::seconds(5));
    // The half line is still held, because the stream has not ended. It must not be forced out
    // early.
    EXPECT_EQ(server.os.stderr_text.find("saving"), std::string::npos);
}

}  // namespace
}  // namespace ostrelo

#include "supervisor/app_setup.h"

namespace ostrelo {
namespace {

// Records what it is asked to show and then reports failure each time, so these tests also cover a
// window that is already gone.
class FakeWindow final : public window::WindowHandle {
public:
    std::string label() const override { return "main"; }
    Result<void> navigate(const std::string& url) override {
        urls.push_back(url);
        return Error{0, "closed"};  // a refused request must not matter to the waiter
    }
    Result<void> show_notice(window::Notice notice) override {
        // The text is copied before the notice is moved into `last`. The other way round an empty
        // text could be recorded.
        notices.push_back(notice.text);
        last = std::move(notice);
        return Error{0, "closed"};
    }
    std::vector<std::string> urls, notices;
    window::Notice last;
};

// A plan whose slot holds a server with `pid`; its threads wait until the test runs them.
SupervisorPlan plan_for(FakePlatform& os, platform::ProcessId pid) {
    // Without this the fake would run each thread body inline, inside on_app_setup, and a test
    // could not choose which of them runs.
    os.defer_threads = true;
    auto slot = std::make_shared<BackendProcessSlot>();
    slot->child = std::make_unique<FakeChild>(pid, nullptr, Result<void>{});
    return SupervisorPlan{std::nullopt, "python3", slot, {}};
}

class FakeApp final : public window::App {
public:
    std::shared_ptr<FakeWindow> main = std::make_shared<FakeWindow>();
    // Cleared by a test to play an app without a main window: get_window then returns null for
    // "main" as it does for other labels.
    bool has_main = true;
    std::shared_ptr<window::WindowHandle> get_window(std::string_view label) override {
        if (!has_main || label != "main") return nullptr;
        return main;
    }
};

TEST(AppSetup, StartsTheWaiterForTheMainWindow) {
    FakePlatform os(platform::PathStyle::posix);
    os.probes = {testing::Probe::accepts};
    // The listener's process id is that of the child in the slot, so the waiter can take the port
    // as its own server's and open the page.
    os.listeners = std::vector<platform::PortListener>{{{4242}}};
    FakeApp app;
    ASSERT_TRUE(on_app_setup(os, app, plan_for(os, 4242)));
    ASSERT_EQ(os.deferred.size(), 2u);  // the waiter, then the watch of the server
    os.run_next_thread();
    EXPECT_EQ(app.main->urls, std::vector<std::string>{"http://localhost:8000/"});
    EXPECT_TRUE(app.main->notices.empty());
}

TEST(AppSetup, TheServersEndPutsTheRestartButtonInTheMainWindow) {
    FakePlatform os(platform::PathStyle::posix);
    FakeApp app;
    SupervisorPlan plan = plan_for(os, 4242);
    // With no attempts left the waiter gives up without adding a notice, so the one found below
    // can only come from the watch.
    plan.options.quick_attempts = 0;
    plan.options.attempts = 0;
    ASSERT_TRUE(on_app_setup(os, app, plan));
    os.run_next_thread();
    os.run_next_thread();  // the server ended with exit code 0
    ASSERT_EQ(app.main->notices, std::vector<std::string>{"[ostrelo] Python server exited: exit code 0"});
    EXPECT_EQ(app.main->last.button, "Restart the server");
    // Asserted before the call, as calling an empty std::function throws.
    ASSERT_TRUE(app.main->last.on_press);
    app.main->last.on_press();
    // The first server was put into the slot by hand and never spawned, so the single entry is the
    // restart.
    EXPECT_EQ(os.spawned.size(), 1u);
    EXPECT_EQ(app.main->notices.back(), "[ostrelo] Restarting Python server...");
    // The notice shown during the restart carries no button, so it offers no second press.
    EXPECT_EQ(app.main->last.button, "");
}

TEST(AppSetup, RefusedPeerPutsTheNoticeInTheMainWindow) {
    FakePlatform os(platform::PathStyle::posix);
    os.probes = {testing::Probe::accepts};
    // The port answers, but its owner is 777, not the child 4242, and no parent is scripted that
    // would link the two. One attempt is enough to find that out.
    os.listeners = std::vector<platform::PortListener>{{{777}}};
    FakeApp app;
    SupervisorPlan plan = plan_for(os, 4242);
    plan.options.quick_attempts = 0;
    plan.options.attempts = 1;
    ASSERT_TRUE(on_app_setup(os, app, plan));
    os.run_next_thread();
    EXPECT_TRUE(app.main->urls.empty());
    EXPECT_EQ(app.main->notices,
              std::vector<std::string>{"[ostrelo] Port 8000 is held by another program; not opening it"});
}

TEST(AppSetup, MissingMainWindowIsAnError) {
    FakePlatform os(platform::PathStyle::posix);
    FakeApp app;
    // Setup has to fail on the missing window itself, before the port is tried even once.
    app.has_main = false;
    EXPECT_FALSE(on_app_setup(os, app, plan_for(os, 4242)));
    EXPECT_EQ(os.plain_connects, 0);
}

}  // namespace
}  // namespace ostrelo
