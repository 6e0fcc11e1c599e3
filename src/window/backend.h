// Building and running the application on the platform's window toolkit.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "manifest/settings.h"
#include "window/app.h"

namespace ostrelo::window {

// Automation access to the window "main", for test programs only (see WindowObserver).
class WindowProbe {
public:
    virtual ~WindowProbe() = default;
    virtual std::string uri() = 0;
    virtual std::string window_title() = 0;
    // Runs `body` as an async function in the page; `done` gets its JSON-encoded result.
    virtual void call_js(const std::string& body, std::function<void(Result<std::string>)> done) = 0;
    // Colour of the page's rendered pixel at (x, y) of the visible area.
    virtual void sample_pixel(int x, int y, std::function<void(std::optional<manifest::Rgba>)> done) = 0;
    // Closes the window as the user's close button does.
    virtual void close() = 0;
    // The toplevel's position and size in logical pixels: {x, y, width, height}.
    virtual std::array<int, 4> frame() = 0;
    // Asks for a new size, as a user dragging the border would.
    virtual void resize(int width, int height) = 0;
    // Runs `script` at the start of every later document of the top frame.
    virtual void add_start_script(const std::string& script) = 0;
};

// Watches the window "main" (main thread). The program passes none; test programs pass one.
class WindowObserver {
public:
    virtual ~WindowObserver() = default;
    virtual void attached(WindowProbe& probe) = 0;
    virtual void load_finished(WindowProbe& probe) = 0;
};

class Application {
public:
    virtual ~Application() = default;
    // Runs the event loop on the calling (main) thread, handing every run event to `callback`,
    // and returns the loop's exit code once the last window has closed.
    virtual int run(RunCallback callback) = 0;
};

// Creates the toolkit, the window "main" from the context's settings (showing the start page of
// the embedded store), registers the plugins and calls the setup hook. Errors are fatal.
using BuildApplication = Result<std::unique_ptr<Application>>(const AppBuilder& builder, manifest::AppContext context,
                                                              std::shared_ptr<WindowObserver> observer);

// The toolkit is a module of its own, loaded only once the server has been started: its
// libraries take tens of milliseconds to load, which would hold up the server's start.
inline constexpr const char* kToolkitModule = "libostrelo_window_gtk.so";
inline constexpr const char* kToolkitEntry = "ostrelo_window_toolkit";
using ToolkitEntry = BuildApplication*();

// Sets, in the program's own environment before any page process starts, how pages paint on
// this machine (before the server starts too: no other thread reads the environment then).
void choose_page_rendering();

// Loads the toolkit module (found on the program's library path) and gives its builder.
Result<BuildApplication*> load_toolkit();

}  // namespace ostrelo::window
