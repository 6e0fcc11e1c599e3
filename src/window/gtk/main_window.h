// The GTK side of the window "main": the toplevel, its web view and what the other backend
// files share about it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "window/backend.h"
#include "window/bridge.h"

namespace ostrelo::window::gtk {

// Shared between the main thread and WindowHandle users on other threads. Only `alive` and
// the label are read off the main thread; the widgets are touched on the main thread only.
struct MainWindowState {
    std::string label;
    std::atomic<bool> alive{true};
    GtkWindow* window = nullptr;    // owned by GTK; valid while alive
    WebKitWebView* view = nullptr;  // child of `window`
    // The button of the notice shown now, if it has one; main thread only.
    std::function<void()> notice_button;
};

// Serves "ostrelo://main/..." from the asset store of `context`.
void register_asset_scheme(WebKitWebContext* web_context, const manifest::AppContext& context);

// A new secret for the bridge's frame check: 32 random bytes as hex, or empty (every call
// refused) should the system give no randomness.
std::string new_frame_token();

// Connects the bridge's script message handler of `view`'s content manager, and gives the top
// frame of every local page the script that sends `environment.frame_token` with each message.
void connect_bridge(WebKitUserContentManager* manager, std::shared_ptr<MainWindowState> state,
                    const BridgeEnvironment& environment, bool shell_registered, bool fs_registered);

}  // namespace ostrelo::window::gtk
