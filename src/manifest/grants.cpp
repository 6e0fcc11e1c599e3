/*
 * Decides whether a page may call a plugin command, and with which arguments. A fixed table holds
 * the granted commands and, for two of them, a scope number that leads to the entries their
 * arguments must fit. check_access comes first: it matches command and caller against the table
 * and collects pointers to the scopes that apply. Those go to shell_execute_in_scope or
 * fs_read_in_scope, which test the actual program or path. Without a matching allow entry their
 * answer is no.
 */
#include "manifest/grants.h"

#include <initializer_list>

namespace ostrelo::manifest {
namespace {

constexpr int kShellExecuteScope = 1;
constexpr int kFsReadScope = 2;

struct PluginCommands {
    std::string_view plugin;
    std::initializer_list<std::string_view> commands;
};

// The default permission sets of the core plugins, the shell's open and execute and the
// file system's read, resolved.
// clang-format off
const PluginCommands kGranted[] = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version",
             "framework_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs", {"read"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
              "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
              "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
              "set_text", "text"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"shell", {"execute", "open"}},
    {"tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
              "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window", {"available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
                "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
                "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
                "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
                "primary_monitor", "scale_factor", "theme", "title"}},
};
// clang-format on

GrantTable build_table() {
    GrantTable table;
    for (const PluginCommands& group : kGranted) {
        for (std::string_view command : group.commands) {
            CommandGrant grant{ExecutionContext::local, {"main"}, {}, std::nullopt};
            const std::string key = command_key(group.plugin, command);
            // Only this command and the next get a scope; for the rest check_access hands back an
            // empty scope list.
            if (key == "plugin:shell|execute") grant.scope = kShellExecuteScope;
            if (key == "plugin:fs|read") grant.scope = kFsReadScope;
            table.allowed[key].push_back(grant);
        }
    }
    table.scopes[kShellExecuteScope].allow.push_back(
        {{"name", "run-ostrelo-server"}, {"cmd", "python"}, {"args", {"-m", "pelmar.server", "--verbose"}}});
    for (const char* tree :
         {"$APPDATA/../../../Desktop/quenbry/generations/**", "$APPDATA/../../../Desktop/quenbry/models/styles/**",
          "$APPDATA/../../../Desktop/quenbry/models/editing/luts/**"}) {
        table.scopes[kFsReadScope].allow.push_back({{"path", tree}});
    }
    return table;
}

bool glob_from(std::string_view p, std::string_view t) {
    while (!p.empty()) {
        // Tested before the single star, otherwise "**" would act as two stars that stop at a
        // slash.
        if (p.substr(0, 2) == "**") {
            p.remove_prefix(2);
            for (std::size_t i = 0; i <= t.size(); ++i) {
                if (glob_from(p, t.substr(i))) return true;
            }
            return false;
        }
        if (p[0] == '*') {
            p.remove_prefix(1);
            for (std::size_t i = 0; i <= t.size(); ++i) {
                if (glob_from(p, t.substr(i))) return true;
                if (i < t.size() && t[i] == '/') return false;
            }
            return false;
        }
        if (t.empty()) return false;
        if (p[0] == '?' ? t[0] == '/' : p[0] != t[0]) return false;
        p.remove_prefix(1);
        t.remove_prefix(1);
    }
    return t.empty();
}

bool any_glob(const std::vector<std::string>& patterns, std::string_view text) {
    for (const std::string& pattern : patterns) {
        if (glob_match(pattern, text)) return true;
    }
    return false;
}

bool execute_entry_matches(const nlohmann::json& entry, std::string_view name, std::string_view program,
                           const std::vector<std::string>& args) {
    // The arguments are compared as whole arrays, so number, order and text must agree: one more
    // argument after "--verbose" is refused. An entry without args matches nothing.
    return entry.value("name", "") == name && entry.value("cmd", "") == program && entry.contains("args") &&
           entry["args"] == nlohmann::json(args);
}

// A deny entry of any scope wins over every allow entry.
template <class Matches>
bool scopes_allow(const std::vector<const GrantScope*>& scopes, const Matches& matches) {
    bool allowed = false;
    for (const GrantScope* scope : scopes) {
        for (const nlohmann::json& entry : scope->deny) {
            if (matches(entry)) return false;
        }
        for (const nlohmann::json& entry : scope->allow) {
            // No early return here, since a deny entry in a later scope can still refuse. With no
            // scopes at all the answer stays false.
            if (matches(entry)) allowed = true;
        }
    }
    return allowed;
}

}  // namespace

std::string command_key(std::string_view plugin, std::string_view command) {
    std::string key = "plugin:";
    key.append(plugin).append("|").append(command);
    return key;
}

const GrantTable& capability_grants() {
    // Built on the first call and kept until the program ends, so scope pointers taken from it
    // stay valid while callers use them.
    static const GrantTable table = build_table();
    return table;
}

bool glob_match(std::string_view pattern, std::string_view text) { return glob_from(pattern, text); }

AccessDecision check_access(const GrantTable& table, std::string_view command, const BridgeCaller& caller) {
    AccessDecision decision;
    const std::string key(command);
    // Looked up before the grants, so a denied command is refused even if it is also allowed.
    if (table.denied.count(key) != 0) {
        decision.refusal = "command " + key + " is denied";
        return decision;
    }
    const auto found = table.allowed.find(key);
    if (found == table.allowed.end()) {
        decision.refusal = "command " + key + " not allowed";
        return decision;
    }
    for (const CommandGrant& grant : found->second) {
        if (grant.context != ExecutionContext::local || !caller.local_page) continue;
        if (!any_glob(grant.window_patterns, caller.window_label) &&
            !any_glob(grant.webview_patterns, caller.webview_label)) {
            continue;
        }
        decision.allowed = true;
        if (grant.scope) {
            // The loop goes on after a match, so the scopes of several fitting grants add up. The
            // pointer leads into the table, which must outlive the decision. A number without a
            // row adds no entries but leaves the command allowed.
            if (const auto scope = table.scopes.find(*grant.scope); scope != table.scopes.end()) {
                decision.scopes.push_back(&scope->second);
            }
        }
    }
    if (!decision.allowed) {
        decision.refusal = caller.local_page ? "command " + key + " not allowed in window " + caller.window_label
                                             : "command " + key + " not allowed for pages that are not local";
    }
    return decision;
}

bool shell_execute_in_scope(const std::vector<const GrantScope*>& scopes, std::string_view name,
                            std::string_view program, const std::vector<std::string>& args) {
    return scopes_allow(scopes,
                        [&](const nlohmann::json& entry) { return execute_entry_matches(entry, name, program, args); });
}

// Works on the text alone, without asking the file system. For "/a/./b/../c/" the parts are a and
// b, then b is dropped and c added, which gives "/a/c". A ".." at the root has no effect.
std::string normalize_slash_path(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (std::string_view part : parts) out.append("/").append(part);
    return out.empty() ? "/" : out;
}

bool fs_read_in_scope(const std::vector<const GrantScope*>& scopes, std::string_view path,
                      std::string_view app_data_dir) {
    // Normalising puts a slash in front and would turn the relative "a/b" into "/a/b", so relative
    // paths are refused first.
    if (path.empty() || path[0] != '/') return false;
    const std::string wanted = normalize_slash_path(path);
    const auto resolve = [&](std::string pattern) {
        // Eight is the length of "$APPDATA". With "/home/u/.local/share/app" as the folder, the
        // three ".." steps of a granted tree remove app, share and .local, so the pattern begins
        // with "/home/u/Desktop".
        if (pattern.rfind("$APPDATA", 0) == 0) pattern.replace(0, 8, app_data_dir);
        return normalize_slash_path(pattern);
    };
    const auto matches = [&](const nlohmann::json& entry) {
        return entry.contains("path") && entry["path"].is_string() &&
               glob_match(resolve(entry["path"].get<std::string>()), wanted);
    };
    return scopes_allow(scopes, matches);
}

}  // namespace ostrelo::manifest
