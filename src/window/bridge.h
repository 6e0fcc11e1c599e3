// The native bridge: page script posts {"cmd": "plugin:<p>|<c>", "args": {...}} and gets a
// value or an error back. Every call passes the grant check first.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "manifest/settings.h"

namespace ostrelo::window {

// The scheme the embedded page is served on, and the origin that makes a page local.
inline constexpr std::string_view kAssetScheme = "ostrelo";
inline constexpr std::string_view kLocalOrigin = "ostrelo://main";
inline constexpr std::string_view kStartPage = "ostrelo://main/index.html";
inline constexpr std::string_view kNotSupported = "not supported on this platform";
// The message field in which the top frame's script sends the window's frame token.
inline constexpr const char* kFrameTokenField = "frame_token";

// Live facts about the calling window, answered by the window backend.
class WindowQueries {
public:
    virtual ~WindowQueries() = default;
    // The answer to a "plugin:window|..." or "plugin:webview|..." query it knows, or a null
    // value for one it does not serve.
    virtual nlohmann::json query(std::string_view command) = 0;
};

struct BridgeCall {
    std::string command;
    nlohmann::json args = nlohmann::json::object();
    std::string page_uri;  // the address of the page shown in the window
    std::string window_label;
    std::string webview_label;
    std::string frame_token;  // as the message carried it; empty when it had none
};

struct BridgeEnvironment {
    const manifest::AppContext* context = nullptr;
    std::string app_data_dir;       // what "$APPDATA" stands for in the file-system scope
    std::string framework_version;  // reported by the app plugin
    // A secret of this run that only the script of the local page's top frame is given. WebKit
    // offers the message handler to every frame and tells nobody which one posted, so the
    // token is what tells the page itself from a frame of another origin inside it. Empty
    // refuses every call.
    std::string frame_token;
};

// "scheme://authority" of an absolute URI, the scheme in lower case; empty when there is none.
std::string origin_of(std::string_view uri);

// Reads a posted message into a call, with its frame token; an error for a message without a
// text "cmd".
Result<BridgeCall> parse_bridge_message(const nlohmann::json& message);

// Checks the caller (the local page, from its top frame), the grant and the scopes, then
// answers what this layer serves; the other granted commands answer "not supported on this
// platform".
Result<nlohmann::json> handle_bridge_call(const BridgeEnvironment& env, WindowQueries& window, const BridgeCall& call);

}  // namespace ostrelo::window
