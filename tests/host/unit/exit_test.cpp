// The run callback that stops the server at the exit request.
#include <gtest/gtest.h>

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
    std::shared_ptr<int> kills = child->kills;
    slot.child = std::move(child);

    stop_backend_on_exit_request(os, RunEvent::ready, slot);
    EXPECT_EQ(*kills, 0);
    EXPECT_EQ(os.stderr_text, "");

    stop_backend_on_exit_request(os, RunEvent::exit_requested, slot);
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

TEST(ExitRequest, KillFailureIsReported) {
    FakePlatform os(platform::PathStyle::posix);
    BackendProcessSlot slot;
    slot.child = std::make_unique<FakeChild>(7, nullptr, Error{1, "Operation not permitted"});
    stop_backend_on_exit_request(os, RunEvent::exit_requested, slot);
    EXPECT_EQ(os.stderr_text,
              "[ostrelo] Shutting down Python server...\n[ostrelo] Failed to kill server: Operation not permitted\n");
}

}  // namespace
}  // namespace ostrelo

#include "supervisor/app_setup.h"

namespace ostrelo {
namespace {

class FakeWindow final : public window::WindowHandle {
public:
    std::string label() const override { return "main"; }
    Result<void> navigate(const std::string& url) override {
        urls.push_back(url);
        return Error{0, "closed"};  // a refused request must not matter to the waiter
    }
    Result<void> show_notice(const std::string& text) override {
        notices.push_back(text);
        return Error{0, "closed"};
    }
    std::vector<std::string> urls, notices;
};

class FakeApp final : public window::App {
public:
    std::shared_ptr<FakeWindow> main = std::make_shared<FakeWindow>();
    bool has_main = true;
    std::shared_ptr<window::WindowHandle> get_window(std::string_view label) override {
        if (!has_main || label != "main") return nullptr;
        return main;
    }
};

TEST(AppSetup, StartsTheWaiterForTheMainWindow) {
    FakePlatform os(platform::PathStyle::posix);
    os.probes = {testing::Probe::accepts};
    os.listeners = std::vector<platform::PortListener>{{{4242}}};
    FakeApp app;
    ASSERT_TRUE(on_app_setup(os, app, WaiterPlan{std::nullopt, 4242, {}}));
    EXPECT_EQ(app.main->urls, std::vector<std::string>{"http://localhost:8000/"});
    EXPECT_TRUE(app.main->notices.empty());
}

TEST(AppSetup, RefusedPeerPutsTheNoticeInTheMainWindow) {
    FakePlatform os(platform::PathStyle::posix);
    os.probes = {testing::Probe::accepts};
    os.listeners = std::vector<platform::PortListener>{{{777}}};
    FakeApp app;
    WaiterPlan plan{std::nullopt, 4242, {}};
    plan.options.attempts = 1;
    ASSERT_TRUE(on_app_setup(os, app, plan));
    EXPECT_TRUE(app.main->urls.empty());
    EXPECT_EQ(app.main->notices, std::vector<std::string>{"[ostrelo] Port 8000 is held by another program; not opening it"});
}

TEST(AppSetup, MissingMainWindowIsAnError) {
    FakePlatform os(platform::PathStyle::posix);
    FakeApp app;
    app.has_main = false;
    EXPECT_FALSE(on_app_setup(os, app, WaiterPlan{std::nullopt, 4242, {}}));
    EXPECT_EQ(os.plain_connects, 0);
}

}  // namespace
}  // namespace ostrelo
