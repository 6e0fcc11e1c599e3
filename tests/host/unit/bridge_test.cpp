// Bridge calls: grant check, scopes and what the layer answers itself.
#include <gtest/gtest.h>

#include "window/bridge.h"

namespace ostrelo::window {
namespace {

class FakeWindow final : public WindowQueries {
public:
    nlohmann::json query(std::string_view command) override {
        if (command == "plugin:window|title") return "Ostrelo";
        return nullptr;
    }
};

// 64 characters long and ending in f. The refusal table depends on both: it cuts the token to 63
// characters and adds a 0 for a near miss, and to 32 for a true prefix.
constexpr const char* kToken = "9f1c2a7e5b3d4c6f8a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5e6f7a8b9c0d1e2f";

// One bridge per test, so a changed field never reaches another test. `env` keeps a pointer to
// `context`, which is why `context` is declared first and why this struct must not be copied or
// moved while in use: the copy's `env` would still point into the old object.
struct Bridge {
    manifest::AppContext context = manifest::build_app_context(manifest::EmbeddedAssetStore()).value();
    BridgeEnvironment env{&context, "/home/ana/.local/share/com.ostrelo.studio", "WebKitGTK 2.50.6", kToken};
    FakeWindow window;

    // The defaults describe a caller that is let in: the local page, the main window and the right
    // token. A test overrides just the part it wants refused, so a refusal can be traced to that
    // part. The label fills two fields of the call, so both name the same window here.
    Result<nlohmann::json> call(const std::string& command, nlohmann::json args = nlohmann::json::object(),
                                const std::string& uri = "ostrelo://main/index.html", const std::string& label = "main",
                                const std::string& token = kToken) {
        return handle_bridge_call(env, window, BridgeCall{command, std::move(args), uri, label, label, token});
    }
};

TEST(Bridge, EmbeddedPageInMainGetsRealAnswers) {
    Bridge b;
    EXPECT_EQ(b.call("plugin:window|title").value(), "Ostrelo");
    EXPECT_EQ(b.call("plugin:app|version").value(), "0.6.1");
    EXPECT_EQ(b.call("plugin:app|identifier").value(), "com.ostrelo.studio");
    // The parts are joined and then normalised: /a/b/../c/d loses b together with the .. after it
    // and leaves /a/c/d.
    EXPECT_EQ(b.call("plugin:path|join", {{"paths", {"/a", "b/../c", "d"}}}).value(), "/a/c/d");
    EXPECT_EQ(b.call("plugin:path|basename", {{"path", "/x/y/z.png"}}).value(), "z.png");
    // Only the last suffix counts, and it comes without its dot: z.tar.gz gives gz, not tar.gz.
    EXPECT_EQ(b.call("plugin:path|extname", {{"path", "/x/y/z.tar.gz"}}).value(), "gz");
    EXPECT_EQ(b.call("plugin:path|dirname", {{"path", "/x/y/z.png"}}).value(), "/x/y");
}

struct RefusalCase {
    const char* name;
    const char* command;
    const char* uri;
    const char* label;
    // Rows that name no token get the right one, so what refuses them is their address, window or
    // command and not the token.
    std::string token = kToken;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class BridgeRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BridgeRefusal, IsAnErrorNotAnAnswer) {
    Bridge b;
    const RefusalCase& c = GetParam();
    // The arguments are empty in each row, so the table covers what is decided from the caller and
    // the command alone. The wording checked below matters too: a command that is granted but not
    // served also fails, with another message.
    const Result<nlohmann::json> answer = b.call(c.command, nlohmann::json::object(), c.uri, c.label, c.token);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().message.find("not allowed"), std::string::npos) << answer.error().message;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, BridgeRefusal,
    ::testing::Values(RefusalCase{"server_page", "plugin:window|title", "http://localhost:8000/", "main"},
                      RefusalCase{"server_page_deep_link", "plugin:app|version", "http://localhost:8000/ostrelo://main", "main"},
                      RefusalCase{"look_alike_origin", "plugin:app|version", "ostrelo://main.evil/index.html", "main"},
                      RefusalCase{"other_window", "plugin:window|title", "ostrelo://main/index.html", "popup"},
                      RefusalCase{"not_granted", "plugin:fs|write", "ostrelo://main/index.html", "main"},
                      // Frames inside the local page: WebKit names no frame, only the top one has the token.
                      RefusalCase{"frame_without_token", "plugin:app|version", "ostrelo://main/index.html", "main", ""},
                      RefusalCase{"frame_with_a_guess", "plugin:app|version", "ostrelo://main/index.html", "main",
                                  std::string(kToken).substr(0, 63) + "0"},
                      RefusalCase{"frame_with_part_of_it", "plugin:app|version", "ostrelo://main/index.html", "main",
                                  std::string(kToken).substr(0, 32)}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Bridge, WithoutAFrameTokenOfItsOwnEveryCallIsRefused) {
    Bridge b;
    b.env.frame_token.clear();
    // Both sides are empty here, so a plain comparison of the two tokens would find them equal.
    // The call must fail all the same. The next call sends the usual token, which has nothing to
    // match.
    EXPECT_FALSE(b.call("plugin:app|version", nlohmann::json::object(), "ostrelo://main/index.html", "main", ""));
    EXPECT_FALSE(b.call("plugin:app|version"));
}

TEST(Bridge, GrantedButUnservedCommandsSaySo) {
    Bridge b;
    // These get past the grant check and fail later, so the message is compared whole: "not
    // allowed" here would mean that the grant was lost.
    for (const char* command : {"plugin:menu|new", "plugin:tray|new", "plugin:window|theme", "plugin:shell|open"}) {
        const Result<nlohmann::json> answer = b.call(command);
        ASSERT_FALSE(answer) << command;
        EXPECT_EQ(answer.error().message, "not supported on this platform") << command;
    }
}

TEST(Bridge, ScopesAreCheckedBeforeAnything) {
    Bridge b;
    // The inner braces become a JSON array because their elements are plain texts and not pairs.
    // This list is the allowed one without its last argument, so a scope that accepted a matching
    // beginning would let it through.
    const nlohmann::json short_args = {
        {"name", "run-ostrelo-server"}, {"cmd", "python"}, {"args", {"-m", "pelmar.server"}}};
    EXPECT_NE(b.call("plugin:shell|execute", short_args).error().message.find("not allowed"), std::string::npos);
    const nlohmann::json exact = {
        {"name", "run-ostrelo-server"}, {"cmd", "python"}, {"args", {"-m", "pelmar.server", "--verbose"}}};
    // The error is the expected sign of success: the arguments matched the scope, and the call
    // failed only afterwards because the command is not served.
    EXPECT_EQ(b.call("plugin:shell|execute", exact).error().message, "not supported on this platform");
    EXPECT_NE(b.call("plugin:fs|read", {{"path", "/etc/passwd"}}).error().message.find("not allowed"),
              std::string::npos);
}

// Values that are not texts must not drop out of the list and leave the allowed one behind.
TEST(Bridge, ShellArgumentsMustAllBeTexts) {
    Bridge b;
    const nlohmann::json mixed_lists[] = {
        nlohmann::json::parse(R"(["-m", 5, "pelmar.server", "--verbose"])"),
        nlohmann::json::parse(R"(["-m", "pelmar.server", "--verbose", null])"),
        nlohmann::json::parse(R"(["-m", "pelmar.server", {"x": "--host=0.0.0.0"}, "--verbose"])"),
        nlohmann::json::parse(R"([["-c", "import os"], "-m", "pelmar.server", "--verbose"])"),
        nlohmann::json::parse(R"(["-m", "pelmar.server", "--verbose", true])"),
        nlohmann::json::parse(R"("-m pelmar.server --verbose")"),
    };
    // Name and program are those of the exact call in the test above, which gets as far as "not
    // supported". With only `args` changed, "not allowed" shows that the scope turned the list
    // down. In the first row, skipping the 5 would leave precisely the allowed three texts.
    for (const nlohmann::json& args : mixed_lists) {
        const Result<nlohmann::json> answer =
            b.call("plugin:shell|execute", {{"name", "run-ostrelo-server"}, {"cmd", "python"}, {"args", args}});
        ASSERT_FALSE(answer) << args.dump();
        EXPECT_NE(answer.error().message.find("not allowed"), std::string::npos) << args.dump();
    }
}

TEST(Bridge, MessagesNeedACommand) {
    EXPECT_FALSE(parse_bridge_message(nlohmann::json::parse(R"({"args": {}})")));
    // Valid JSON, but a bare text and not an object, so there is no `cmd` to look up even though
    // the text itself reads like a command.
    EXPECT_FALSE(parse_bridge_message(nlohmann::json::parse(R"("plugin:app|version")")));
    Result<BridgeCall> call = parse_bridge_message(nlohmann::json::parse(R"({"cmd": "plugin:app|name"})"));
    ASSERT_TRUE(call);
    EXPECT_EQ(call.value().command, "plugin:app|name");
    // A missing token does not make the message malformed. It parses to an empty one, and the
    // refusal is left to handle_bridge_call.
    EXPECT_EQ(call.value().frame_token, "");
    call = parse_bridge_message(nlohmann::json::parse(R"({"cmd": "plugin:app|name", "frame_token": "abc"})"));
    ASSERT_TRUE(call);
    EXPECT_EQ(call.value().frame_token, "abc");
    // A token of the wrong type counts as missing: the number 7 is neither turned into text nor
    // reported as a parse error.
    call = parse_bridge_message(nlohmann::json::parse(R"({"cmd": "plugin:app|name", "frame_token": 7})"));
    ASSERT_TRUE(call);
    EXPECT_EQ(call.value().frame_token, "");
}

TEST(Origin, IsSchemeAndAuthority) {
    EXPECT_EQ(origin_of("ostrelo://main/index.html"), "ostrelo://main");
    // The scheme is lowered before any comparison, and the authority ends at a ? as well as at a
    // slash.
    EXPECT_EQ(origin_of("OSTRELO://main?x"), "ostrelo://main");
    EXPECT_EQ(origin_of("http://localhost:8000/"), "http://localhost:8000");
    // Without // there is no authority, and the result is empty instead of a partial origin.
    EXPECT_EQ(origin_of("about:blank"), "");
}

}  // namespace
}  // namespace ostrelo::window
