// The watch over the server after start-up, over the fake platform with its threads run by the
// test: the end is logged and offers a restart, which starts the server again and checks the
// peer again; words about an earlier server reach no window.
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_platform.h"
#include "supervisor/backend_slot.h"
#include "supervisor/host_startup.h"
#include "supervisor/server_watch.h"

namespace ostrelo {
namespace {

using platform::ExitStatus;
using platform::PortListener;
using testing::FakePlatform;
using testing::Probe;

constexpr const char* kLog = "/studio/logs/ostrelo_app.log";
constexpr const char* kServerPage = "http://localhost:8000/";

// The window as the watch sees it: what it was asked to show, in order.
struct WindowRecord {
    std::vector<std::string> shown;  // "page <url>", "notice <text>", "restart <text>"
    std::function<void()> restart;   // the button of the last restart notice

    SupervisedWindow window() {
        return {[this](const std::string& url) { shown.push_back("page " + url); },
                [this](const std::string& text) { shown.push_back("notice " + text); },
                [this](const std::string& text, std::function<void()> press) {
                    shown.push_back("restart " + text);
                    restart = std::move(press);
                }};
    }
};

// A studio whose server (pid 77) has started; threads wait until the test runs them.
struct Studio {
    Studio() {
        os.exe = "/studio/build/ostrelo";
        os.directories.insert({"/studio/pelmar", "/studio/logs"});
        os.defer_threads = true;
        os.next_pid = 77;
        os.next_child_stderr = {"booting\n", "bye\n"};
        Result<StartedBackend> started = start_backend(os, *slot);
        EXPECT_TRUE(started);
        os.run_next_thread();  // the copy of its error stream
        options.quick_attempts = 0;
        options.attempts = 3;
        supervisor = std::make_shared<ServerSupervisor>(
            os, SupervisorPlan{started.value().root, started.value().program, slot, options}, record.window());
    }
    // The port answers as our server `pid` for the next attempts of the waiter.
    void listening(platform::ProcessId pid) {
        os.probes = {Probe::accepts, Probe::accepts, Probe::accepts};
        os.listeners = std::vector<PortListener>{{{pid}}};
    }
    std::string log() { return os.file_contents[kLog]; }

    FakePlatform os{platform::PathStyle::posix};
    std::shared_ptr<BackendProcessSlot> slot = std::make_shared<BackendProcessSlot>();
    ReadinessOptions options;
    WindowRecord record;
    std::shared_ptr<ServerSupervisor> supervisor;
};

TEST(ServerWatch, TheEndIsLoggedAndTheRestartChecksThePeerBeforeThePageReturns) {
    Studio studio;
    ASSERT_TRUE(studio.supervisor->start());
    ASSERT_EQ(studio.os.deferred.size(), 2u);  // the waiter, the watch
    studio.listening(77);
    studio.os.run_next_thread();
    EXPECT_EQ(studio.record.shown, std::vector<std::string>{std::string("page ") + kServerPage});

    studio.os.probes.clear();  // the port closes with the server
    *studio.os.child_exits[0] = ExitStatus{false, 3};
    EXPECT_EQ(*studio.os.child_reaps[0], 0);
    studio.os.run_next_thread();
    EXPECT_EQ(studio.record.shown.back(), "restart [ostrelo] Python server exited: exit code 3");
    EXPECT_EQ(*studio.os.child_reaps[0], 1) << "the ended server is reaped while the notice shows";
    ASSERT_TRUE(studio.record.restart);

    studio.os.next_pid = 78;
    studio.os.next_child_stderr = {"again\n"};
    studio.record.restart();
    EXPECT_EQ(studio.record.shown.back(), "notice [ostrelo] Restarting Python server...");
    EXPECT_EQ(*studio.os.child_kills[0], 1) << "what the ended server left running goes with it";
    ASSERT_NE(studio.slot->child, nullptr);
    EXPECT_EQ(studio.slot->child->id(), 78u);
    ASSERT_EQ(studio.os.deferred.size(), 3u);  // the copy, the waiter, the watch
    studio.os.run_next_thread();
    studio.listening(78);
    studio.os.run_next_thread();
    EXPECT_EQ(studio.record.shown.back(), std::string("page ") + kServerPage);
    EXPECT_EQ(studio.log(),
              "[ostrelo] Starting up...\n"
              "[ostrelo] Project root: /studio\n"
              "[ostrelo] Conda python not found, using system PATH\n"
              "[ostrelo] Python server spawned (PID: 77)\n"
              "[server] booting\n"
              "[server] bye\n"
              "[ostrelo] Python server exited: exit code 3\n"
              "[ostrelo] Restarting Python server...\n"
              "[ostrelo] Python server spawned (PID: 78)\n"
              "[server] again\n");
    EXPECT_EQ(studio.os.spawned.at(1).program, studio.os.spawned.at(0).program);
    EXPECT_EQ(studio.os.spawned.at(1).working_dir, std::optional<std::string>("/studio"));
}

TEST(ServerWatch, AProgramThatTookThePortAfterTheEndIsRefused) {
    Studio studio;
    ASSERT_TRUE(studio.supervisor->start());
    studio.listening(77);
    studio.os.run_next_thread();
    studio.os.probes.clear();
    *studio.os.child_exits[0] = ExitStatus{true, 9};
    studio.os.run_next_thread();
    EXPECT_EQ(studio.record.shown.back(), "restart [ostrelo] Python server exited: signal 9");

    studio.os.next_pid = 78;
    studio.record.restart();
    studio.os.run_next_thread();
    studio.listening(555);  // not the new server nor one of its own
    studio.os.run_next_thread();
    EXPECT_EQ(studio.record.shown.back(), "notice [ostrelo] Port 8000 is held by another program; not opening it");
    EXPECT_EQ(std::count(studio.record.shown.begin(), studio.record.shown.end(), std::string("page ") + kServerPage), 1)
        << "the page of the port only before the end";
}

TEST(ServerWatch, APortHeldByAnotherProgramStaysTheReasonUntilItIsFree) {
    const std::string held = "[ostrelo] Port 8000 is held by another program; not opening it";
    Studio studio;
    ASSERT_TRUE(studio.supervisor->start());
    studio.listening(555);
    studio.os.run_next_thread();  // the waiter refuses the other program, three times
    EXPECT_EQ(studio.record.shown, std::vector<std::string>{"notice " + held});

    // Ours could not bind the port and ends; the other program still listens.
    studio.os.probes = {Probe::accepts};
    *studio.os.child_exits[0] = ExitStatus{false, 1};
    studio.os.run_next_thread();
    EXPECT_EQ(studio.record.shown.back(), "restart " + held + "\n[ostrelo] Python server exited: exit code 1");

    // Each press while it listens says the same and starts nothing.
    for (int press = 0; press < 2; ++press) {
        studio.os.probes = {Probe::accepts};
        studio.record.restart();
        EXPECT_EQ(studio.record.shown.back(), "restart " + held);
        EXPECT_EQ(studio.os.spawned.size(), 1u);
    }

    studio.os.next_pid = 78;
    studio.record.restart();  // the port is free now
    ASSERT_EQ(studio.os.spawned.size(), 2u);
    studio.os.run_next_thread();  // the copy
    studio.listening(78);
    studio.os.run_next_thread();
    EXPECT_EQ(studio.record.shown.back(), std::string("page ") + kServerPage);
}

TEST(ServerWatch, WordsAboutAnEndedServerReachNoWindow) {
    Studio studio;
    ASSERT_TRUE(studio.supervisor->start());
    // The server ends before the waiter has looked at the port; then the port answers as it.
    std::function<void()> waiter = std::move(studio.os.deferred.front());
    studio.os.deferred.pop_front();
    studio.os.run_next_thread();
    ASSERT_EQ(studio.record.shown.size(), 1u);
    studio.listening(77);
    waiter();
    EXPECT_EQ(studio.record.shown.size(), 1u) << "the wait for the ended server stops";
    EXPECT_EQ(studio.os.stderr_text.find(kTimedOutLine), std::string::npos);

    // One restart per offer, however often the button is pressed.
    studio.os.probes.clear();
    std::function<void()> restart = studio.record.restart;
    restart();
    restart();
    EXPECT_EQ(studio.os.spawned.size(), 2u);
}

TEST(ServerWatch, TheExitRequestKeepsTheWatchQuiet) {
    Studio studio;
    ASSERT_TRUE(studio.supervisor->start());
    studio.os.deferred.pop_front();  // no waiter needed here
    stop_backend_on_exit_request(studio.os, window::RunEvent::exit_requested, *studio.slot);
    *studio.os.child_exits[0] = ExitStatus{true, 9};
    studio.os.run_next_thread();
    EXPECT_TRUE(studio.record.shown.empty());
    EXPECT_EQ(studio.log().find("exited"), std::string::npos);
}

TEST(ServerWatch, ARestartThatCannotStartTheServerOffersTheRestartAgain) {
    Studio studio;
    ASSERT_TRUE(studio.supervisor->start());
    studio.os.deferred.pop_front();
    studio.os.run_next_thread();
    studio.os.spawn_error = Error{2, "No such file or directory"};
    studio.record.restart();
    EXPECT_EQ(studio.record.shown.back(), "restart [ostrelo] The Python server did not start again");
    EXPECT_EQ(studio.slot->child, nullptr);

    studio.os.spawn_error.reset();
    studio.os.next_pid = 79;
    studio.record.restart();
    ASSERT_NE(studio.slot->child, nullptr);
    EXPECT_EQ(studio.slot->child->id(), 79u);
}

TEST(ServerWatch, AWaitThatFailsIsLoggedWithoutANotice) {
    Studio studio;
    ASSERT_TRUE(studio.supervisor->start());
    studio.os.deferred.pop_front();
    *studio.os.child_exits[0] = Error{10, "No child processes"};
    studio.os.run_next_thread();
    EXPECT_TRUE(studio.record.shown.empty());
    EXPECT_NE(studio.log().find("[ostrelo] Cannot watch the Python server: No child processes\n"), std::string::npos);
}

}  // namespace
}  // namespace ostrelo
