// Our window framework's public face: what host code sees of the application, its windows and
// its run loop. Framework-free; the GTK/WebKit backend implements it (window/gtk/).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"

namespace ostrelo::window {

enum class RunEvent {
    ready,           // the event loop has started
    exit_requested,  // the last window closed; the loop ends after the callbacks return
    exit,            // the loop has ended
};

// What the host's own notice page says, with at most one button.
struct Notice {
    std::string text;
    std::string button;              // its label; empty: no button
    std::function<void()> on_press;  // run on the event loop at the first press
};

// A window of the running application. Safe to use from any thread.
class WindowHandle {
public:
    virtual ~WindowHandle() = default;
    virtual std::string label() const = 0;
    // Asks the event loop to load `url` in the window's web view. Returns at once; the error
    // says why the request could not be queued (bad URL, window already closed).
    virtual Result<void> navigate(const std::string& url) = 0;
    // Asks the event loop to replace the page with the host's own notice (window/notice_page.h).
    // Returns at once, like `navigate`. The button answers only while its notice is shown.
    virtual Result<void> show_notice(Notice notice) = 0;
};

// The running application as hooks and callbacks see it (main thread only).
class App {
public:
    virtual ~App() = default;
    // The window with this label, or nullptr.
    virtual std::shared_ptr<WindowHandle> get_window(std::string_view label) = 0;
};

// A framework plugin and its settings; the backend knows the plugins by name.
struct Plugin {
    std::string name;
    nlohmann::json config = nlohmann::json::object();
};

using SetupHook = std::function<Result<void>(App&)>;
using RunCallback = std::function<void(App&, RunEvent)>;

// Collects plugins (in registration order) and the one setup hook before the build.
class AppBuilder {
public:
    AppBuilder& plugin(Plugin plugin) {
        m_plugins.push_back(std::move(plugin));
        return *this;
    }
    AppBuilder& setup(SetupHook hook) {
        m_setup = std::move(hook);
        return *this;
    }
    const std::vector<Plugin>& plugins() const { return m_plugins; }
    const SetupHook& setup_hook() const { return m_setup; }

private:
    std::vector<Plugin> m_plugins;
    SetupHook m_setup;
};

inline Plugin shell_plugin(nlohmann::json config) { return Plugin{"shell", std::move(config)}; }
inline Plugin fs_plugin() { return Plugin{"fs"}; }

}  // namespace ostrelo::window
