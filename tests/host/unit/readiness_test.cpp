// The readiness waiter and its peer check, over the fake platform.
#include <gtest/gtest.h>

#include "fake_platform.h"
#include "supervisor/readiness.h"

namespace ostrelo {
namespace {

using testing::FakePlatform;
using testing::Probe;

constexpr platform::ProcessId kServer = 4242;
const std::string kStatusOk = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n\r\n{\"ready\":false}";

struct Waiter {
    FakePlatform os{platform::PathStyle::posix};
    std::vector<std::string> navigations;
    ProjectRoot root = std::string("/srv/studio");

    Waiter() { os.directories.insert(root.value()); }
    void run(std::optional<platform::ProcessId> backend = kServer) {
        wait_for_backend_then_navigate(os, root, backend, [&](const std::string& url) { navigations.push_back(url); });
    }
    std::string log_file() { return os.file_contents["/srv/studio/logs/ostrelo_app.log"]; }
};

TEST(Readiness, ListeningServerIsOpenedAtOnce) {
    Waiter w;
    w.os.probes = {Probe::accepts};
    w.os.owners = std::vector<platform::ProcessId>{kServer};
    w.run();
    EXPECT_EQ(w.navigations, std::vector<std::string>{"http://localhost:8000/"});
    EXPECT_TRUE(w.os.sleeps.empty());
    EXPECT_TRUE(w.os.http_requests.empty());  // nothing is sent to our own server
}

TEST(Readiness, SixtyFailuresThenTheTimeOutLineOnTheErrorStreamOnly) {
    Waiter w;
    w.run();
    EXPECT_TRUE(w.navigations.empty());
    EXPECT_EQ(w.os.plain_connects, 60);
    EXPECT_EQ(w.os.sleeps, std::vector<std::chrono::milliseconds>(60, std::chrono::milliseconds(500)));
    EXPECT_EQ(w.os.stderr_text, "[ostrelo] Timed out waiting for server on port 8000\n");
    EXPECT_EQ(w.log_file(), "");
}

TEST(Readiness, ServerThatComesUpLateIsOpenedAfterThePauses) {
    Waiter w;
    w.os.probes = {Probe::refused, Probe::refused, Probe::accepts};
    w.os.owners = std::vector<platform::ProcessId>{kServer};
    w.run();
    EXPECT_EQ(w.navigations.size(), 1u);
    EXPECT_EQ(w.os.sleeps.size(), 2u);
}

TEST(Readiness, ForeignOwnerIsRefusedReportedOnceAndTheWaitGoesOn) {
    Waiter w;
    w.os.probes = std::deque<Probe>(60, Probe::accepts);
    w.os.owners = std::vector<platform::ProcessId>{777};
    w.os.parents = {{777, 1}};
    w.os.http_reply = kStatusOk;  // answering like our server does not help a foreign owner
    w.run();
    EXPECT_TRUE(w.navigations.empty());
    EXPECT_EQ(w.os.plain_connects, 60);
    const std::string foreign = "[ostrelo] Port 8000 is held by another program; not opening it\n";
    EXPECT_EQ(w.os.stderr_text, foreign + "[ostrelo] Timed out waiting for server on port 8000\n");
    EXPECT_EQ(w.log_file(), foreign);
    EXPECT_TRUE(w.os.http_requests.empty());
}

TEST(Readiness, ForeignPeerGivesWayToOurServer) {
    Waiter w;
    w.os.probes = {Probe::accepts, Probe::accepts};
    w.os.owners = std::vector<platform::ProcessId>{777};
    w.run();
    ASSERT_TRUE(w.navigations.empty());
    w.os.probes = {Probe::accepts};
    w.os.owners = std::vector<platform::ProcessId>{kServer};
    w.os.stderr_text.clear();
    w.run();
    EXPECT_EQ(w.navigations.size(), 1u);
}

TEST(Readiness, DescendantOfOurServerCounts) {
    Waiter w;
    w.os.probes = {Probe::accepts};
    w.os.owners = std::vector<platform::ProcessId>{9001, 9002};  // a worker and its own child
    w.os.parents = {{9001, kServer}, {9002, 9001}, {kServer, 100}};
    w.run();
    EXPECT_EQ(w.navigations.size(), 1u);
}

TEST(Readiness, OneForeignOwnerAmongOursIsRefused) {
    Waiter w;
    w.os.probes = {Probe::accepts};
    w.os.owners = std::vector<platform::ProcessId>{kServer, 555};
    w.os.parents = {{555, 1}};
    w.run();
    EXPECT_TRUE(w.navigations.empty());
}

TEST(Readiness, WithoutAServerOfOursAKnownOwnerIsForeign) {
    Waiter w;
    w.os.probes = {Probe::accepts};
    w.os.owners = std::vector<platform::ProcessId>{kServer};
    w.run(std::nullopt);
    EXPECT_TRUE(w.navigations.empty());
}

struct UnknownOwnerCase {
    const char* name;
    std::optional<std::string> reply;
    bool navigated;
};

void PrintTo(const UnknownOwnerCase& c, std::ostream* out) { *out << c.name; }

class UnknownOwner : public ::testing::TestWithParam<UnknownOwnerCase> {};

// Where the platform cannot tell the owner, the peer must answer the status request like ours.
TEST_P(UnknownOwner, AsksForTheAppStatus) {
    const UnknownOwnerCase& c = GetParam();
    Waiter w;
    w.os.probes = {Probe::accepts};
    w.os.owners = std::nullopt;
    w.os.http_reply = c.reply;
    ReadinessOptions options;
    options.attempts = 1;
    wait_for_backend_then_navigate(w.os, w.root, kServer, [&](const std::string& u) { w.navigations.push_back(u); },
                                   options);
    EXPECT_EQ(!w.navigations.empty(), c.navigated);
    if (c.reply) {
        ASSERT_EQ(w.os.http_requests.size(), 1u);
        EXPECT_EQ(w.os.http_requests[0].rfind("GET /api/app-status HTTP/1.1\r\nHost: localhost:8000\r\n", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnknownOwner,
    ::testing::Values(
        UnknownOwnerCase{"status_answer", kStatusOk, true},
        UnknownOwnerCase{"not_found", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", false},
        UnknownOwnerCase{"ok_without_ready", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n{\"up\":true}", false},
        UnknownOwnerCase{"ok_but_html", "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n<html>", false},
        UnknownOwnerCase{"closes_without_answer", "", false},
        UnknownOwnerCase{"refuses_the_check", std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrelo
