/*
 * Decides whether a message from a page may run a command, and answers the commands served here.
 * The parser takes only the command, its arguments and the frame token from the message; the page
 * address and the labels have to be filled in by the caller before the call is handled. Handling
 * then goes in a fixed order: origin and token, access check, splitting of the command name,
 * dispatch by plugin. Refusals go back as errors with a text, and no state is kept between calls.
 */
#include "window/bridge.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace ostrelo::window {
namespace {

Error refusal(std::string text) { return Error{0, std::move(text)}; }

// A missing argument, one of another type and an empty text all look the same to the caller: an
// empty string.
std::string arg_text(const nlohmann::json& args, const char* name) {
    if (!args.is_object() || !args.contains(name) || !args[name].is_string()) return {};
    return args[name].get<std::string>();
}

// The list of texts under `name`; none when it is not a list or holds anything but texts, so
// that no value is dropped before the scope compares the list.
std::optional<std::vector<std::string>> arg_text_list(const nlohmann::json& args, const char* name) {
    // A missing list counts as an empty one, whereas a field that is present but null is refused
    // below, because null is not an array.
    if (!args.is_object() || !args.contains(name)) return std::vector<std::string>{};
    const nlohmann::json& list = args[name];
    if (!list.is_array()) return std::nullopt;
    std::vector<std::string> texts;
    for (const nlohmann::json& item : list) {
        if (!item.is_string()) return std::nullopt;
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

// The path plugin works on "/" separated paths, as the platform spells them here.
std::string basename_of(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // Trailing slashes are gone by now, so "/a/b/" gives "b". The loop above leaves a lone "/"
    // standing, and its base name is the empty text after it.
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string dirname_of(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // Without this case the parent of "/a" would come out as an empty text instead of the root.
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string extname_of(std::string_view path) {
    const std::string base = basename_of(path);
    const std::size_t dot = base.rfind('.');
    // A leading dot marks no extension, so ".profile" gives "", while "a.tar.gz" gives "gz".
    // Starting from the base name keeps dots in directory names out of it.
    if (dot == std::string::npos || dot == 0) return "";
    return base.substr(dot + 1);
}

// "." for an empty path; a relative path stays relative.
std::string normalized(const std::string& path) {
    if (path.empty()) return ".";
    const std::string normal = manifest::normalize_slash_path(path);
    // Dropping the first character counts on the normalizer putting a "/" in front of a relative
    // path too.
    return path[0] == '/' ? normal : normal.substr(1);
}

Result<nlohmann::json> path_command(std::string_view name, const nlohmann::json& args) {
    // An absent path is not an error: it is treated as empty, so "dirname" and "normalize" both
    // answer ".".
    const std::string path = arg_text(args, "path");
    if (name == "basename") return nlohmann::json(basename_of(path));
    if (name == "dirname") return nlohmann::json(dirname_of(path));
    if (name == "extname") return nlohmann::json(extname_of(path));
    if (name == "is_absolute") return nlohmann::json(!path.empty() && path[0] == '/');
    if (name == "normalize") return nlohmann::json(normalized(path));
    if (name == "join") {
        std::string joined;
        if (args.is_object() && args.contains("paths") && args["paths"].is_array()) {
            for (const nlohmann::json& part : args["paths"]) {
                if (!part.is_string()) continue;
                const std::string text = part.get<std::string>();
                // An absolute part discards what was joined before it: "a", "/b", "c" gives
                // "/b/c". With no usable part the result is ".".
                if (!text.empty() && text[0] == '/') joined = text;
                else if (!text.empty()) joined += (joined.empty() || joined.back() == '/' ? "" : "/") + text;
            }
        }
        return nlohmann::json(normalized(joined));
    }
    return refusal(std::string(kNotSupported));
}

// Compares in a time that does not depend on where the texts differ.
bool same_secret(std::string_view given, std::string_view secret) {
    // An empty secret matches nothing, so an unset token cannot make a caller local. Equal lengths
    // also keep the loop below within both texts.
    if (secret.empty() || given.size() != secret.size()) return false;
    unsigned char difference = 0;
    // Differing bits are collected rather than returned on at once, so every byte is visited
    // whatever the outcome.
    for (std::size_t i = 0; i < secret.size(); ++i) difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return difference == 0;
}

}  // namespace

std::string origin_of(std::string_view uri) {
    const std::size_t colon = uri.find("://");
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme(uri.substr(0, colon));
    // The parameter is an unsigned char because `tolower` is undefined for negative values, which
    // a plain char may hold.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string_view rest = uri.substr(colon + 3);
    const std::size_t end = rest.find_first_of("/?#");
    return scheme + "://" + std::string(rest.substr(0, end));
}

Result<BridgeCall> parse_bridge_message(const nlohmann::json& message) {
    if (!message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
        return refusal("a bridge message needs a text field \"cmd\"");
    }
    BridgeCall call;
    call.command = message["cmd"].get<std::string>();
    if (message.contains("args")) call.args = message["args"];
    // A token that is missing or not a text does not fail the parse; the call goes on without one
    // and is later not taken for the local page.
    if (message.contains(kFrameTokenField) && message[kFrameTokenField].is_string()) {
        call.frame_token = message[kFrameTokenField].get<std::string>();
    }
    return call;
}

Result<nlohmann::json> handle_bridge_call(const BridgeEnvironment& env, WindowQueries& window, const BridgeCall& call) {
    // A frame of another origin inside the local page shares its address but not its token.
    const bool local_page = origin_of(call.page_uri) == kLocalOrigin && same_secret(call.frame_token, env.frame_token);
    const manifest::BridgeCaller caller{local_page, call.window_label, call.webview_label};
    const manifest::AccessDecision decision = manifest::check_access(*env.context->grants, call.command, caller);
    if (!decision.allowed) return refusal(decision.refusal);

    const std::size_t bar = call.command.find('|');
    // For "plugin:app|version" the bar is at 10, so 3 characters from 7 give "app" and the rest is
    // "version". This slicing relies on the access check having refused any command of another
    // shape, so it must stay after that check.
    const std::string plugin = call.command.substr(7, bar - 7);  // after "plugin:"
    const std::string name = call.command.substr(bar + 1);
    const manifest::AppSettings& settings = env.context->settings;

    if (plugin == "app") {
        if (name == "name") return nlohmann::json(settings.product_name);
        if (name == "version") return nlohmann::json(settings.version);
        if (name == "identifier") return nlohmann::json(settings.identifier);
        if (name == "framework_version") return nlohmann::json(env.framework_version);
        if (name == "bundle_type") return nlohmann::json(nullptr);  // not installed from a package
        return refusal(std::string(kNotSupported));
    }
    if (plugin == "path") return path_command(name, call.args);
    if (plugin == "window" || plugin == "webview") {
        // The query gets the full command, not just the name. A null answer means it does not know
        // the command, so a query cannot report null as a result.
        nlohmann::json answer = window.query(call.command);
        if (answer.is_null()) return refusal(std::string(kNotSupported));
        return answer;
    }
    if (plugin == "shell" && name == "execute") {
        const std::optional<std::vector<std::string>> args = arg_text_list(call.args, "args");
        if (!args) return refusal("arguments not allowed on the configured shell scope: each must be a text");
        // No program is started on this path; the scope only decides which refusal the page
        // receives.
        if (!manifest::shell_execute_in_scope(decision.scopes, arg_text(call.args, "name"), arg_text(call.args, "cmd"),
                                              *args)) {
            return refusal("program not allowed on the configured shell scope");
        }
        return refusal(std::string(kNotSupported));
    }
    if (plugin == "fs" && name == "read") {
        // The scopes are those the access check returned for this command, and an absent path is
        // compared as an empty text.
        if (!manifest::fs_read_in_scope(decision.scopes, arg_text(call.args, "path"), env.app_data_dir)) {
            return refusal("path not allowed on the configured file-system scope");
        }
        return refusal(std::string(kNotSupported));
    }
    return refusal(std::string(kNotSupported));
}

}  // namespace ostrelo::window
