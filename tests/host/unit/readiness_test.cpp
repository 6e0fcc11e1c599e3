// The readiness waiter and its peer check, over the fake platform.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "supervisor/readiness.h"

namespace ostrelo {
namespace {

using platform::PortListener;
using testing::FakePlatform;
using testing::Probe;

// The process id that the tests hand over as our own server; an owner counts as ours if it is this
// process or descends from it.
constexpr platform::ProcessId kServer = 4242;
// The body reports ready as false on purpose: this answer still identifies our server, so the
// check must not wait for the value to become true. Content-Length matches the 15 bytes of the
// body.
const std::string kStatusOk =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n\r\n{\"ready\":false}";
const std::string kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
// Kept without a line break because the notice carries exactly this text; comparisons with the log
// and the error stream add the break themselves.
const std::string kForeignLine = "[ostrelo] Port 8000 is held by another program; not opening it";
const std::string kTimedOutLine = "[ostrelo] Timed out waiting for server on port 8000\n";

// An empty owner list means that something listens but its process is not known. That differs from
// an empty list of listeners, where nothing listens at all.
PortListener held_by(std::vector<platform::ProcessId> owners, bool other_account = false) {
    return PortListener{std::move(owners), other_account};
}

// Holds one fake platform and records what the waiter asks of the window. Navigations and notices
// pile up over repeated calls of run(), which lets a test follow one wait with another.
struct Waiter {
    FakePlatform os{platform::PathStyle::posix};
    std::vector<std::string> navigations, notices;
    ProjectRoot root = std::string("/srv/studio");

    Waiter() { os.directories.insert(root.value()); }
    void run(std::optional<platform::ProcessId> backend = kServer, ReadinessOptions options = {}) {
        const WaiterWindow window{[&](const std::string& url) { navigations.push_back(url); },
                                  [&](const std::string& text) { notices.push_back(text); }, nullptr};
        // The wait runs to its end inside this call, so the tests can read the records as soon as
        // run() returns.
        wait_for_backend_then_navigate(os, root, backend, window, options);
    }
    // A log that was never written reads as empty text, which is how the tests assert that a
    // message stayed out of it.
    std::string log_file() { return os.file_contents["/srv/studio/logs/ostrelo_app.log"]; }
};

// Drops the quick phase so that count is the whole number of attempts: attempts(2) leads to two
// pauses when both fail.
ReadinessOptions attempts(int count) {
    ReadinessOptions options;
    options.quick_attempts = 0;
    options.attempts = count;
    return options;
}

TEST(Readiness, ListeningServerIsOpenedAtOnce) {
    Waiter w;
    w.os.probes = {Probe::accepts};
    w.os.listeners = std::vector<PortListener>{held_by({kServer})};
    w.run();
    // The page is opened under the name localhost, not under a numeric address, which is why the
    // IPv6 loopback matters to the peer check too.
    EXPECT_EQ(w.navigations, std::vector<std::string>{"http://localhost:8000/"});
    EXPECT_TRUE(w.os.sleeps.empty());
    EXPECT_TRUE(w.os.http_requests.empty());  // nothing is sent to our own server
    EXPECT_TRUE(w.notices.empty());
}

TEST(Readiness, QuickAttemptsThenSixtyFailuresThenTheTimeOutLineOnTheErrorStreamOnly) {
    Waiter w;
    w.run();
    EXPECT_TRUE(w.navigations.empty());
    // 40 quick and 60 slow attempts make 100, and two addresses for each make 200 connects.
    EXPECT_EQ(w.os.plain_connects, 200);  // both loopback addresses on every attempt
    // A pause follows each failed attempt, the last one included: 40 of 50 ms and 60 of 500 ms, or
    // 32 seconds in all, which pass only in the fake.
    std::vector<std::chrono::milliseconds> pauses(40, std::chrono::milliseconds(50));
    pauses.insert(pauses.end(), 60, std::chrono::milliseconds(500));
    EXPECT_EQ(w.os.sleeps, pauses);
    EXPECT_EQ(w.os.stderr_text, kTimedOutLine);
    EXPECT_EQ(w.log_file(), "");
    EXPECT_TRUE(w.notices.empty());
}

TEST(Readiness, ServerThatComesUpLateIsOpenedAfterThePauses) {
    Waiter w;
    w.os.probes = {Probe::refused, Probe::refused, Probe::accepts};
    w.os.listeners = std::vector<PortListener>{held_by({kServer})};
    w.run();
    EXPECT_EQ(w.navigations.size(), 1u);
    // Two refusals cost one pause each, and the third attempt navigates without another.
    EXPECT_EQ(w.os.sleeps.size(), 2u);
}

TEST(Readiness, ForeignOwnerIsRefusedReportedOnceAndTheWaitGoesOn) {
    Waiter w;
    // One accepted connect for each of the 100 default attempts, so the foreign program is met
    // every time and the single notice proves that repeats are held back.
    w.os.probes = std::deque<Probe>(100, Probe::accepts);
    w.os.listeners = std::vector<PortListener>{held_by({777})};
    // The parent chain of 777 leads to process 1 and never meets kServer, so it is no worker of
    // ours.
    w.os.parents = {{777, 1}};
    w.os.http_reply = kStatusOk;  // answering like our server does not help a foreign owner
    w.run();
    EXPECT_TRUE(w.navigations.empty());
    EXPECT_EQ(w.os.sleeps.size(), 100u);
    EXPECT_EQ(w.os.stderr_text, kForeignLine + "\n" + kTimedOutLine);
    EXPECT_EQ(w.log_file(), kForeignLine + "\n");
    EXPECT_EQ(w.notices, std::vector<std::string>{kForeignLine});  // once, with the log line's text
    // A known owner settles the verdict, so the waiter sends a foreign program no request.
    EXPECT_TRUE(w.os.http_requests.empty());
}

TEST(Readiness, ForeignListenerOnlyOnTheIpv6LoopbackIsRefused) {
    // Our server is not up on 127.0.0.1, but the window's "localhost" would reach [::1] first.
    Waiter w;
    w.os.probes_v6 = {Probe::accepts};
    w.os.listeners = std::vector<PortListener>{held_by({777})};
    w.run(kServer, attempts(1));
    EXPECT_TRUE(w.navigations.empty());
    EXPECT_EQ(w.notices, std::vector<std::string>{kForeignLine});
    EXPECT_EQ(w.log_file(), kForeignLine + "\n");
}

TEST(Readiness, ForeignPeerGivesWayToOurServer) {
    Waiter w;
    w.os.probes = {Probe::accepts, Probe::accepts};
    w.os.listeners = std::vector<PortListener>{held_by({777})};
    w.run(kServer, attempts(2));
    // Stops here if the first wait already navigated, since the count at the end could then not be
    // credited to the second wait.
    ASSERT_TRUE(w.navigations.empty());
    ASSERT_EQ(w.notices.size(), 1u);
    w.os.probes = {Probe::accepts};
    w.os.listeners = std::vector<PortListener>{held_by({kServer})};
    w.run();
    EXPECT_EQ(w.navigations.size(), 1u);
}

TEST(Readiness, ListenerGoneByTheCheckIsAFailedAttemptNotAForeignOne) {
    Waiter w;
    w.os.probes = {Probe::accepts, Probe::accepts};
    w.os.listeners = std::vector<PortListener>{};  // it closed between the connect and the table
    w.run(kServer, attempts(2));
    EXPECT_TRUE(w.navigations.empty());
    EXPECT_TRUE(w.notices.empty());
    // Both attempts count as plain failures with their usual pause, and the wait ends with the
    // time-out line alone.
    EXPECT_EQ(w.os.sleeps.size(), 2u);
    EXPECT_EQ(w.os.stderr_text, kTimedOutLine);
    EXPECT_EQ(w.log_file(), "");
}

// The verdict over the listeners of the port, as the platform reports them.
struct PeerCase {
    // Becomes part of the test name, so it must be unique within the suite and use only letters,
    // digits and underscores.
    const char* name;
    // nullopt would mean that the socket tables cannot be read, while an empty vector means they
    // were read and nothing listens.
    std::optional<std::vector<PortListener>> listeners;
    std::optional<std::string> reply, reply_v6;  // answers to the status request; none refuses
    std::optional<platform::ProcessId> backend;
    PeerVerdict verdict;
    bool asks_status;  // whether the peer is asked what it is
};

// GoogleTest finds this overload through the namespace of the type and prints the case name on
// failure instead of raw bytes.
void PrintTo(const PeerCase& c, std::ostream* out) { *out << c.name; }

class PeerCheck : public ::testing::TestWithParam<PeerCase> {};

TEST_P(PeerCheck, JudgesTheListeners) {
    const PeerCase& c = GetParam();
    FakePlatform os(platform::PathStyle::posix);
    os.listeners = c.listeners;
    os.http_reply = c.reply;
    os.http_reply_v6 = c.reply_v6;
    // Maps a process to its parent. 9002 leads to 9001 and then to 4242, so a grandchild of the
    // server still counts as ours.
    os.parents = {{9001, kServer}, {9002, 9001}, {kServer, 100}, {777, 1}};
    EXPECT_EQ(confirm_peer(os, c.backend, {}), c.verdict);
    // A refused status connect leaves no recorded request, so the case that is gone before the
    // request expects false although its owner is hidden.
    EXPECT_EQ(!os.http_requests.empty(), c.asks_status);
    for (const std::string& request : os.http_requests) {
        // rfind with position 0 matches only at the start, so this pins the request line and the
        // Host header and leaves later headers free.
        EXPECT_EQ(request.rfind("GET /api/app-status HTTP/1.1\r\nHost: localhost:8000\r\n", 0), 0u);
    }
}

// One listener under our own account with no known process: ownership cannot decide here, so the
// verdict rests on the status answers.
const std::vector<PortListener> kHidden{held_by({})};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Owners, PeerCheck,
    ::testing::Values(
        PeerCase{"our_server", std::vector<PortListener>{held_by({kServer})}, kStatusOk, kStatusOk, kServer,
                 PeerVerdict::ours, false},
        PeerCase{"workers_of_our_server", std::vector<PortListener>{held_by({9001, 9002})}, {}, {}, kServer,
                 PeerVerdict::ours, false},
        PeerCase{"foreign_beside_ours", std::vector<PortListener>{held_by({kServer}), held_by({777})}, {}, {},
                 kServer, PeerVerdict::foreign, false},
        PeerCase{"known_owner_without_a_server_of_ours", std::vector<PortListener>{held_by({kServer})}, {}, {},
                 std::nullopt, PeerVerdict::foreign, false},
        PeerCase{"another_account_even_as_our_descendant", std::vector<PortListener>{held_by({9001}, true)}, {}, {},
                 kServer, PeerVerdict::foreign, false},
        PeerCase{"another_account_hidden_but_answering_like_ours", std::vector<PortListener>{held_by({}, true)},
                 kStatusOk, kStatusOk, kServer, PeerVerdict::foreign, false},
        PeerCase{"hidden_beside_our_server", std::vector<PortListener>{held_by({kServer}), held_by({})}, kStatusOk,
                 kStatusOk, kServer, PeerVerdict::foreign, false},
        PeerCase{"hidden_and_vouched_on_both_addresses", kHidden, kStatusOk, kStatusOk, kServer, PeerVerdict::ours,
                 true},
        PeerCase{"hidden_and_vouched_where_it_listens", kHidden, std::nullopt, kStatusOk, kServer, PeerVerdict::ours,
                 true},
        PeerCase{"hidden_and_another_answer_on_ipv6", kHidden, kStatusOk, kNotFound, kServer, PeerVerdict::foreign,
                 true},
        PeerCase{"hidden_and_not_found", kHidden, kNotFound, std::nullopt, kServer, PeerVerdict::foreign, true},
        PeerCase{"hidden_and_gone_before_the_request", kHidden, std::nullopt, std::nullopt, kServer,
                 PeerVerdict::gone, false},
        PeerCase{"nothing_listens_any_more", std::vector<PortListener>{}, kStatusOk, kStatusOk, kServer,
                 PeerVerdict::gone, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct StatusCase {
    // Also used as the test name suffix, under the same limits as the name in PeerCase.
    const char* name;
    std::optional<std::string> reply;
    PeerVerdict verdict;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

// Separate from PeerCheck because the listeners are the same in each case here and only the answer
// varies.
class UnreadableTables : public ::testing::TestWithParam<StatusCase> {};

// Where the platform cannot read its socket tables, the peer must answer like ours.
TEST_P(UnreadableTables, AskForTheAppStatus) {
    const StatusCase& c = GetParam();
    FakePlatform os(platform::PathStyle::posix);
    // nullopt rather than an empty vector, which would give the verdict gone without any question
    // to the peer.
    os.listeners = std::nullopt;
    // An empty string is a peer that connects and closes without a word, judged foreign; nullopt
    // is a refused connect, judged gone.
    os.http_reply = c.reply;
    EXPECT_EQ(confirm_peer(os, kServer, {}), c.verdict);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Answers, UnreadableTables,
    ::testing::Values(
        StatusCase{"status_answer", kStatusOk, PeerVerdict::ours},
        StatusCase{"not_found", kNotFound, PeerVerdict::foreign},
        StatusCase{"ok_without_ready", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"up\":true}", PeerVerdict::foreign},
        StatusCase{"ok_but_html", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n<html>", PeerVerdict::foreign},
        StatusCase{"closes_without_answer", "", PeerVerdict::foreign},
        StatusCase{"refuses_the_check", std::nullopt, PeerVerdict::gone}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace ostrelo
