// Who owns a listening loopback socket, and whether the peer check takes it for our server.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "loopback_listener.h"
#include "supervisor/readiness.h"
#include "win32_test_support.h"

namespace ostrelo {
namespace {

using namespace win32_testing;

TEST(SocketOwners, OwnListenerAndAClosedPort) {
    platform::Win32Platform os;
    // Declared outside the block so that the number outlives the listener. Once the block ends
    // nothing listens there, which gives the second half of the test its closed port.
    std::uint16_t closed_port = 0;
    {
        LoopbackListener listener;
        ASSERT_NE(listener.port(), 0);
        closed_port = listener.port();
        // Some systems (wine among them) list the socket but hide its owner: no owner then.
        const std::optional<std::vector<platform::PortListener>> listeners = os.port_listeners(listener.port());
        ASSERT_TRUE(listeners);
        ASSERT_EQ(listeners->size(), 1u) << "the listener is in the table";
        const platform::PortListener& found = listeners->front();
        if (!found.owners.empty()) {
            EXPECT_EQ(found.owners, (std::vector<platform::ProcessId>{::GetCurrentProcessId()}));
        }
        EXPECT_FALSE(found.other_account) << "our own socket is of our account";
        EXPECT_TRUE(
            os.connect_loopback(platform::LoopbackAddress::ipv4, listener.port(), std::chrono::milliseconds(2000))
                .ok());
    }
    // A list that is present but empty is expected here. An empty optional would not compare
    // equal, so a failed lookup cannot pass for a closed port.
    EXPECT_EQ(os.port_listeners(closed_port), std::vector<platform::PortListener>{});
    EXPECT_FALSE(
        os.connect_loopback(platform::LoopbackAddress::ipv4, closed_port, std::chrono::milliseconds(2000)).ok());
}

TEST(SocketOwners, ServerStartedByUsIsOursAndOurOwnSocketIsNot) {
    TempFolder folder;
    // Set before the spawn, because a child process gets its environment when it is created.
    ScopedEnv mode("OSTRELO_FAKE_SERVER", std::string("listen"));
    platform::Win32Platform os;
    Result<std::unique_ptr<platform::ChildProcess>> child =
        os.spawn_server({built_program("win32_fake_server.exe"), {}, folder.path()});
    ASSERT_TRUE(child.ok()) << child.error().message;
    // A failed ASSERT returns from the test at once, so the kill sits in a destructor that runs on
    // every way out. Being declared after the child and the folder, it runs before either of them
    // is destroyed.
    struct KillAtEnd {
        platform::ChildProcess& child;
        ~KillAtEnd() { child.kill().ok(); }
    } kill_at_end{*child.value()};
    const platform::ProcessId server = child.value()->id();

    // The server picks up no port from this test; it tells its own through the report file, so
    // nothing about the socket can be checked before that file is there.
    ASSERT_TRUE(wait_for_file(folder / "fake_server_report.txt", std::chrono::seconds(20)));
    const std::string report = read_file(folder / "fake_server_report.txt").value_or("");
    const std::size_t at = report.find("port=");
    ASSERT_NE(at, std::string::npos) << report;
    // Skips the five characters of "port=" and reads digits up to the first other character, so
    // "port=50123" followed by a line end gives 50123.
    const auto port = static_cast<std::uint16_t>(std::stoi(report.substr(at + 5)));

    const std::optional<std::vector<platform::PortListener>> listeners = os.port_listeners(port);
    ASSERT_TRUE(listeners);
    ASSERT_EQ(listeners->size(), 1u);
    const bool owner_shown = !listeners->front().owners.empty();
    if (owner_shown) {
        EXPECT_EQ(listeners->front().owners, (std::vector<platform::ProcessId>{server}));
    }
    EXPECT_FALSE(listeners->front().other_account);
    EXPECT_EQ(os.parent_process(server), std::optional<platform::ProcessId>(::GetCurrentProcessId()));
    EXPECT_TRUE(is_same_or_descendant(os, server, ::GetCurrentProcessId()));

    ReadinessOptions options;
    options.port = port;
    options.peer_check_timeout = std::chrono::milliseconds(2000);
    // By owner where the system names it, else by the readiness answer.
    EXPECT_EQ(confirm_peer(os, server, options), PeerVerdict::ours);
    // Where the system hides the owner, this case is left out, since the verdict then rests on the
    // readiness answer instead.
    if (owner_shown) {
        EXPECT_EQ(confirm_peer(os, std::nullopt, options), PeerVerdict::foreign) << "no server of ours was started";
    }

    // The waiter itself, on the real sockets: our server is there at the first attempt.
    RecordingPlatform recorded;
    std::vector<std::string> navigated;
    options.quick_attempts = 0;
    options.attempts = 3;
    options.pause = std::chrono::milliseconds(10);
    std::vector<std::string> notices;
    // The callbacks only collect what they are given, so the checks below can tell one navigation
    // from several and see that no notice was shown.
    const WaiterWindow window{[&](const std::string& url) { navigated.push_back(url); },
                              [&](const std::string& text) { notices.push_back(text); }, nullptr};
    wait_for_backend_then_navigate(recorded, std::nullopt, server, window, options);
    // The expected address is the literal port 8000, while options.port carries the port from the
    // report: the address does not follow the option.
    EXPECT_EQ(navigated, std::vector<std::string>{"http://localhost:8000/"});
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(recorded.stderr_text, "");

    // Our own process is the server's parent, not its descendant; and it answers no request.
    LoopbackListener own;
    options.port = own.port();
    EXPECT_EQ(confirm_peer(os, server, options), PeerVerdict::foreign);
}

TEST(Waiter, ClosedPortTimesOutOnTheErrorStreamOnly) {
    // Borrows a port from a listener and lets it go at the end of the block, so the waiter meets a
    // port where nothing listens.
    std::uint16_t closed_port = 0;
    {
        LoopbackListener listener;
        closed_port = listener.port();
    }
    RecordingPlatform os;
    TempFolder root;
    ReadinessOptions options;
    options.port = closed_port;
    options.quick_attempts = 0;
    options.attempts = 2;
    options.pause = std::chrono::milliseconds(10);
    bool navigated = false;
    const WaiterWindow window{[&](const std::string&) { navigated = true; }, [](const std::string&) {}, nullptr};
    wait_for_backend_then_navigate(os, root.path(), std::nullopt, window, options);
    EXPECT_FALSE(navigated);
    // Compared in full: two failed attempts give one line, not one each. The text names port 8000
    // although options.port holds another number.
    EXPECT_EQ(os.stderr_text, "[ostrelo] Timed out waiting for server on port 8000\n");
    // A root was passed in, so a log file could have been written; its absence comes from the
    // waiter's choice and not from a missing root.
    EXPECT_FALSE(path_exists(root / "logs")) << "the time-out is not a log-file line";
}

TEST(ParentProcess, OfAnEndedProcessIsUnknown) {
    platform::Win32Platform os;
    TempFolder folder;
    ScopedEnv mode("OSTRELO_FAKE_SERVER", std::string("exit"));
    Result<std::unique_ptr<platform::ChildProcess>> child =
        os.spawn_server({built_program("win32_fake_server.exe"), {}, folder.path()});
    ASSERT_TRUE(child.ok());
    // Read before the reset below, which destroys the child object that knows the number.
    const platform::ProcessId pid = child.value()->id();
    child.value().reset();  // our handle no longer keeps the process object alive
    // The process ends in its own time, so this asks up to 200 times at 25 ms, about five seconds,
    // and stops at the first empty answer.
    for (int i = 0; i < 200 && os.parent_process(pid); ++i) ::Sleep(25);
    EXPECT_EQ(os.parent_process(pid), std::nullopt);
}

}  // namespace
}  // namespace ostrelo
