// Capability grants of the native bridge: which page, in which window, may call which command,
// and the scopes that bound two of them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ostrelo::manifest {

enum class ExecutionContext {
    local,  // pages served from the embedded asset store
};

struct CommandGrant {
    ExecutionContext context = ExecutionContext::local;
    std::vector<std::string> window_patterns;   // globs over window labels
    std::vector<std::string> webview_patterns;  // globs over webview labels
    std::optional<int> scope;                   // number of a GrantScope
};

struct GrantScope {
    std::vector<nlohmann::json> allow;  // each an object of key -> text or list of texts
    std::vector<nlohmann::json> deny;
};

struct GrantTable {
    std::map<std::string, std::vector<CommandGrant>> allowed;  // ordered by command key
    std::map<std::string, std::vector<CommandGrant>> denied;
    std::map<int, GrantScope> scopes;
    std::map<int, GrantScope> global_scopes;
};

// The resolved table this program ships: 91 commands, two scopes.
const GrantTable& capability_grants();

// "plugin:<plugin>|<command>"
std::string command_key(std::string_view plugin, std::string_view command);

struct BridgeCaller {
    bool local_page = false;  // the calling page came from the embedded store
    std::string window_label;
    std::string webview_label;
};

struct AccessDecision {
    bool allowed = false;
    std::vector<const GrantScope*> scopes;  // of the grants that matched
    std::string refusal;                    // why, when refused
};

// The access check for one bridge call.
AccessDecision check_access(const GrantTable& table, std::string_view command, const BridgeCaller& caller);

// Glob over labels and paths: "*" any run of characters except "/", "**" any run at all,
// "?" one character except "/".
bool glob_match(std::string_view pattern, std::string_view text);

// Whether the scopes let the shell plugin start `program` with exactly `args` under the entry
// called `name`.
bool shell_execute_in_scope(const std::vector<const GrantScope*>& scopes, std::string_view name,
                            std::string_view program, const std::vector<std::string>& args);

// Whether the scopes let the file-system plugin read `path` (absolute, "/" separated), with
// "$APPDATA" in the patterns standing for `app_data_dir`. Both sides are normalised lexically
// first, so "..", "." and repeated separators cannot leave an allowed tree.
bool fs_read_in_scope(const std::vector<const GrantScope*>& scopes, std::string_view path,
                      std::string_view app_data_dir);

// "/a/./b/../c//d" -> "/a/c/d"; ".." above the root stays at the root.
std::string normalize_slash_path(std::string_view path);

}  // namespace ostrelo::manifest
