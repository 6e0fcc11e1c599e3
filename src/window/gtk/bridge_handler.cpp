// The native bridge over WebKit's script message handler "ostrelo". WebKit exposes it to page
// script as window.webkit.messageHandlers.ostrelo; no bridge object of ours is defined.
#include <sys/random.h>

#include <cerrno>

#include "window/gtk/main_window.h"

namespace ostrelo::window::gtk {
namespace {

constexpr const char* kHandlerName = "ostrelo";

// Run at the start of every document of the local page's top frame, and of no other frame:
// its handler then adds the token to each message. The token lives only in this script's
// closure, out of reach of frames of other origins, which cannot touch the top frame's objects.
// The handler is a wrapper the engine may collect and make anew, without our postMessage, once
// no script holds it: a hidden property of the page's global keeps it for the document's life.
std::string frame_token_script(const std::string& token) {
    // clang-format off
    return "(() => {\n"
           "  const handler = window.webkit.messageHandlers." + std::string(kHandlerName) + ";\n"
           "  const post = handler.postMessage.bind(handler);\n"
           "  const token = '" + token + "';\n"
           "  Object.defineProperty(window, Symbol(), { value: handler });\n"
           "  Object.defineProperty(handler, 'postMessage', {\n"
           "    value: (message) => post(message !== null && typeof message === 'object'\n"
           "      ? { ...message, " + kFrameTokenField + ": token } : message),\n"
           "  });\n"
           "})();\n";
    // clang-format on
}

class GtkWindowQueries final : public WindowQueries {
public:
    explicit GtkWindowQueries(MainWindowState& state) : m_state(state) {}

    nlohmann::json query(std::string_view command) override {
        GtkWindow* window = m_state.window;
        GtkWidget* widget = GTK_WIDGET(window);
        const int scale = gtk_widget_get_scale_factor(widget);
        const auto size = [&](int w, int h) { return nlohmann::json{{"width", w * scale}, {"height", h * scale}}; };
        const GdkWindow* gdk = gtk_widget_get_window(widget);
        const GdkWindowState flags =
            gdk != nullptr ? gdk_window_get_state(const_cast<GdkWindow*>(gdk)) : static_cast<GdkWindowState>(0);
        if (command == "plugin:window|title") {
            const char* title = gtk_window_get_title(window);
            return title != nullptr ? title : "";
        }
        if (command == "plugin:window|inner_size" || command == "plugin:webview|webview_size") {
            return size(gtk_widget_get_allocated_width(GTK_WIDGET(m_state.view)),
                        gtk_widget_get_allocated_height(GTK_WIDGET(m_state.view)));
        }
        if (command == "plugin:window|outer_size") {
            int w = 0, h = 0;
            gtk_window_get_size(window, &w, &h);
            return size(w, h);
        }
        if (command == "plugin:window|scale_factor") return static_cast<double>(scale);
        if (command == "plugin:window|is_visible") return static_cast<bool>(gtk_widget_get_visible(widget));
        if (command == "plugin:window|is_maximized") return static_cast<bool>(gtk_window_is_maximized(window));
        if (command == "plugin:window|is_minimized") return (flags & GDK_WINDOW_STATE_ICONIFIED) != 0;
        if (command == "plugin:window|is_fullscreen") return (flags & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        if (command == "plugin:window|is_focused") return static_cast<bool>(gtk_window_is_active(window));
        if (command == "plugin:window|is_resizable") return static_cast<bool>(gtk_window_get_resizable(window));
        if (command == "plugin:window|is_decorated") return static_cast<bool>(gtk_window_get_decorated(window));
        if (command == "plugin:window|is_always_on_top") return false;
        if (command == "plugin:window|get_all_windows") return nlohmann::json::array({m_state.label});
        if (command == "plugin:webview|get_all_webviews") return nlohmann::json::array({m_state.label});
        return nullptr;
    }

private:
    MainWindowState& m_state;
};

struct BridgeContext {
    std::shared_ptr<MainWindowState> state;
    BridgeEnvironment environment;
    bool shell_registered;
    bool fs_registered;
};

nlohmann::json message_to_json(JSCValue* value) {
    char* text = jsc_value_to_json(value, 0);
    if (text == nullptr) return nullptr;
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    g_free(text);
    return parsed;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    auto* bridge = static_cast<BridgeContext*>(data);
    MainWindowState& state = *bridge->state;
    Result<BridgeCall> call = parse_bridge_message(message_to_json(value));
    if (!call) {
        webkit_script_message_reply_return_error_message(reply, call.error().message.c_str());
        return TRUE;
    }
    // The caller is whatever the view shows now; the message carries no origin or frame of its
    // own, only the frame token when the top frame's script sent it.
    const char* uri = state.alive ? webkit_web_view_get_uri(state.view) : nullptr;
    call.value().page_uri = uri != nullptr ? uri : "";
    call.value().window_label = state.label;
    call.value().webview_label = state.label;

    const std::string& command = call.value().command;
    const bool unregistered = (command.rfind("plugin:shell|", 0) == 0 && !bridge->shell_registered) ||
                              (command.rfind("plugin:fs|", 0) == 0 && !bridge->fs_registered);
    if (unregistered) {
        webkit_script_message_reply_return_error_message(reply, ("plugin of " + command + " not registered").c_str());
        return TRUE;
    }
    GtkWindowQueries queries(state);
    Result<nlohmann::json> answer = handle_bridge_call(bridge->environment, queries, call.value());
    if (!answer) {
        webkit_script_message_reply_return_error_message(reply, answer.error().message.c_str());
        return TRUE;
    }
    JSCContext* js = jsc_value_get_context(value);
    JSCValue* result = jsc_value_new_from_json(js, answer.value().dump().c_str());
    webkit_script_message_reply_return_value(reply, result);
    g_object_unref(result);
    return TRUE;
}

}  // namespace

std::string new_frame_token() {
    unsigned char bytes[32];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) token += {kHex[b >> 4], kHex[b & 0xF]};
    return token;
}

void connect_bridge(WebKitUserContentManager* manager, std::shared_ptr<MainWindowState> state,
                    const BridgeEnvironment& environment, bool shell_registered, bool fs_registered) {
    auto* bridge = new BridgeContext{std::move(state), environment, shell_registered, fs_registered};
    // Only pages of the embedded store get the token; the server's page never sees it.
    const std::string local_pages = std::string(kLocalOrigin) + "/*";
    const char* const allow_list[] = {local_pages.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(frame_token_script(bridge->environment.frame_token).c_str(),
                                                      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);  // the manager keeps its own reference
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, nullptr);
    g_signal_connect_data(
        manager, "script-message-with-reply-received::ostrelo", G_CALLBACK(on_message), bridge,
        [](gpointer p, GClosure*) { delete static_cast<BridgeContext*>(p); }, static_cast<GConnectFlags>(0));
}

}  // namespace ostrelo::window::gtk
