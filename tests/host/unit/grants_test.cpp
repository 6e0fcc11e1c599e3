// The access check of the native bridge over the shipped grant table.
#include <gtest/gtest.h>

#include "manifest/grants.h"

namespace ostrelo::manifest {
namespace {

// Pins the shape of the whole table: one grant per command, for the label main. A change in the
// number of granted commands or scopes has to be matched by the counts here.
TEST(GrantTable, HoldsTheResolvedCommandsAndTwoScopes) {
    const GrantTable& table = capability_grants();
    EXPECT_EQ(table.allowed.size(), 91u);
    EXPECT_TRUE(table.denied.empty());
    EXPECT_TRUE(table.global_scopes.empty());
    EXPECT_EQ(table.scopes.size(), 2u);
    std::size_t scoped = 0;
    for (const auto& [key, grants] : table.allowed) {
        // Fatal on purpose: the lines below index grants[0], which an empty list doesn't have.
        ASSERT_EQ(grants.size(), 1u) << key;
        EXPECT_EQ(grants[0].window_patterns, std::vector<std::string>{"main"}) << key;
        EXPECT_TRUE(grants[0].webview_patterns.empty()) << key;
        // Counts the grants that carry a scope id at all. Two of the 91 commands do, and their ids
        // are pinned after the loop.
        if (grants[0].scope) ++scoped;
    }
    EXPECT_EQ(scoped, 2u);
    // at() throws for an absent command, which fails the test instead of reading a grant that
    // isn't there.
    EXPECT_EQ(table.allowed.at("plugin:shell|execute")[0].scope, std::optional<int>(1));
    EXPECT_EQ(table.allowed.at("plugin:fs|read")[0].scope, std::optional<int>(2));
}

struct AccessCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    const char* command;
    // The flag is true for the embedded page and false for a page from the server; two labels
    // follow.
    BridgeCaller caller;
    bool allowed;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.name; }

class AccessCheck : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessCheck, AllowsOnlyGrantedCommandsFromTheLocalPageInMain) {
    const AccessCase& c = GetParam();
    const AccessDecision decision = check_access(capability_grants(), c.command, c.caller);
    EXPECT_EQ(decision.allowed, c.allowed);
    // Ties the two fields together: a refused call must give a reason and an allowed one must
    // leave it empty.
    EXPECT_EQ(decision.refusal.empty(), c.allowed);
}

// Meets each condition of the grant. The refused rows either change its flag or labels, or keep it
// and ask for a command the table doesn't hold.
const BridgeCaller kEmbeddedInMain{true, "main", "main"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, AccessCheck,
    ::testing::Values(AccessCase{"title_from_embedded_page", "plugin:window|title", kEmbeddedInMain, true},
                      AccessCase{"title_from_other_window", "plugin:window|title", {true, "settings", "settings"}, false},
                      AccessCase{"glob_means_exact_label", "plugin:window|title", {true, "main2", "main"}, false},
                      AccessCase{"title_from_server_page", "plugin:window|title", {false, "main", "main"}, false},
                      AccessCase{"execute_from_server_page", "plugin:shell|execute", {false, "main", "main"}, false},
                      AccessCase{"unknown_command", "plugin:window|set_title", kEmbeddedInMain, false},
                      AccessCase{"own_command_without_plugin", "greet", kEmbeddedInMain, false},
                      AccessCase{"path_join", "plugin:path|join", kEmbeddedInMain, true},
                      AccessCase{"fs_read", "plugin:fs|read", kEmbeddedInMain, true},
                      AccessCase{"fs_write_not_granted", "plugin:fs|write", kEmbeddedInMain, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ShellScope, OnlyTheServerCommandLineUnderItsName) {
    // The scopes come from the decision, not straight from the table, so this covers the way from
    // the access check to the scope check.
    const AccessDecision d = check_access(capability_grants(), "plugin:shell|execute", kEmbeddedInMain);
    ASSERT_TRUE(d.allowed);
    ASSERT_EQ(d.scopes.size(), 1u);
    EXPECT_TRUE(shell_execute_in_scope(d.scopes, "run-ostrelo-server", "python", {"-m", "pelmar.server", "--verbose"}));
    // The argument list has to match as a whole: the three granted arguments pass, while two of
    // them or five are refused.
    EXPECT_FALSE(shell_execute_in_scope(d.scopes, "run-ostrelo-server", "python", {"-m", "pelmar.server"}));
    EXPECT_FALSE(shell_execute_in_scope(d.scopes, "run-ostrelo-server", "python",
                                        {"-m", "pelmar.server", "--verbose", "--host", "0.0.0.0"}));
    // Right name and arguments with another program are refused, and so is the right command line
    // under another name.
    EXPECT_FALSE(shell_execute_in_scope(d.scopes, "run-ostrelo-server", "bash", {"-m", "pelmar.server", "--verbose"}));
    EXPECT_FALSE(shell_execute_in_scope(d.scopes, "other", "python", {"-m", "pelmar.server", "--verbose"}));
}

TEST(FsScope, ReadsOnlyInsideTheThreeTrees) {
    const AccessDecision d = check_access(capability_grants(), "plugin:fs|read", kEmbeddedInMain);
    ASSERT_TRUE(d.allowed);
    const std::string appdata = "/home/ana/.local/share/com.ostrelo.studio";
    EXPECT_TRUE(fs_read_in_scope(d.scopes, "/home/ana/Desktop/quenbry/generations/img_001.png", appdata));
    // A file one folder further down, in film, still counts as inside the tree.
    EXPECT_TRUE(fs_read_in_scope(d.scopes, "/home/ana/Desktop/quenbry/models/editing/luts/film/warm.cube", appdata));
    EXPECT_TRUE(fs_read_in_scope(d.scopes, "/home/ana/Desktop/quenbry/models/styles/ink.safetensors", appdata));
    EXPECT_FALSE(fs_read_in_scope(d.scopes, "/home/ana/Desktop/quenbry/models/checkpoint.bin", appdata));
    // As text this path begins with a granted tree. The three parent steps leave generations,
    // quenbry and Desktop, which gives /home/ana/.ssh/id_ed25519, so dots must be resolved before
    // the match.
    EXPECT_FALSE(fs_read_in_scope(d.scopes, "/home/ana/Desktop/quenbry/generations/../../../.ssh/id_ed25519", appdata));
    EXPECT_FALSE(fs_read_in_scope(d.scopes, "relative/generations/x.png", appdata));
}

TEST(Glob, StarStaysInOneComponent) {
    EXPECT_TRUE(glob_match("main", "main"));
    EXPECT_FALSE(glob_match("main", "mainx"));
    EXPECT_TRUE(glob_match("m*", "main"));
    EXPECT_TRUE(glob_match("/a/*/c", "/a/b/c"));
    // The star would have to take "b/c", and it stops at a slash. The double star in the next line
    // crosses it.
    EXPECT_FALSE(glob_match("/a/*", "/a/b/c"));
    EXPECT_TRUE(glob_match("/a/**", "/a/b/c"));
    EXPECT_TRUE(glob_match("ma?n", "main"));
    // The question mark stands for one character other than a slash.
    EXPECT_FALSE(glob_match("/a?b", "/a/b"));
}

TEST(NormalizeSlashPath, ResolvesDotsLexically) {
    // The single dot and the empty part between the slashes vanish, ".." takes b with it, and the
    // final slash is dropped. The work is on text alone, so links on disk play no part.
    EXPECT_EQ(normalize_slash_path("/a/./b/../c//d/"), "/a/c/d");
    // A parent step at the root stays at the root.
    EXPECT_EQ(normalize_slash_path("/../../x"), "/x");
    EXPECT_EQ(normalize_slash_path("/"), "/");
}

}  // namespace
}  // namespace ostrelo::manifest
