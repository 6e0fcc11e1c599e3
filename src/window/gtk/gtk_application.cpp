// The application on GTK 3 + WebKitGTK 4.1: one toplevel per window setting (here "main"),
// the embedded page on our own scheme, cross-thread navigation and the run events.
#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "window/gtk/gobject_ptr.h"
#include "window/gtk/main_window.h"
#include "window/notice_page.h"
#include "window/window_fit.h"

namespace ostrelo::window::gtk {
namespace {

// Parses `url` and gives it back normalised, with "/" for an empty path.
Result<std::string> normalise_url(const std::string& url) {
    GError* error = nullptr;
    // With no flags set the text must be an absolute URI, so a relative address such as
    // "index.html" ends here as an error.
    GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, &error);
    if (parsed == nullptr) {
        // The message belongs to the GError, so it is copied into the result before the GError is
        // freed.
        Error e{error != nullptr ? error->code : 0, error != nullptr ? error->message : "bad URL"};
        g_clear_error(&error);
        return e;
    }
    // normal and parsed share one reference unless the path is empty. In that case the old object
    // is released as soon as the new one is built, so the single unref at the end is right on both
    // paths.
    GUri* normal = parsed;
    if (*g_uri_get_path(parsed) == '\0') {
        normal = g_uri_build(g_uri_get_flags(parsed), g_uri_get_scheme(parsed), g_uri_get_userinfo(parsed),
                             g_uri_get_host(parsed), g_uri_get_port(parsed), "/", g_uri_get_query(parsed),
                             g_uri_get_fragment(parsed));
        g_uri_unref(parsed);
    }
    char* text = g_uri_to_string(normal);
    std::string out(text);
    g_free(text);
    g_uri_unref(normal);
    return out;
}

// What the window asks of the page when it is closed: the page hands the event the promises of
// its pending saves. Any page may ignore it; the deadline below closes the window regardless.
constexpr const char* kFinishSavesScript = R"JS(
const waits = [];
window.dispatchEvent(new CustomEvent('ostrelo-window-closing', { detail: { waitUntil: (p) => void waits.push(p) } }));
await Promise.allSettled(waits);
return waits.length;
)JS";
// Counted in milliseconds from the first close request, so a page that never settles its promises
// holds the window for five seconds.
constexpr guint kFinishSavesDeadlineMs = 5000;

// Shares ownership of the window's state, so a handle may outlive the window: its methods then
// return an error instead of touching destroyed widgets. The widgets are reached only through
// post(), which moves the work to the event loop.
class GtkWindowHandle final : public WindowHandle {
public:
    explicit GtkWindowHandle(std::shared_ptr<MainWindowState> state) : m_state(std::move(state)) {}

    std::string label() const override { return m_state->label; }

    Result<void> navigate(const std::string& url) override {
        Result<std::string> target = normalise_url(url);
        // A bad address is reported to the caller here, before anything is queued. Success means
        // only that the request was accepted, since the load itself reports nothing back through
        // this result.
        if (!target) return target.error();
        return post([uri = std::move(target).value()](MainWindowState& state) {
            // Leaving the notice drops its pending press, so a button from an earlier notice
            // cannot fire after the window has moved on.
            state.notice_button = nullptr;
            webkit_web_view_load_uri(state.view, uri.c_str());
        });
    }

    Result<void> show_notice(Notice notice) override {
        return post([notice = std::move(notice)](MainWindowState& state) {
            // Without a button text no press is kept, and on_decide_policy finds nothing to run.
            state.notice_button = notice.button.empty() ? nullptr : notice.on_press;
            // No base address: the notice is about:blank, of no origin that could reach the port.
            webkit_web_view_load_html(state.view, notice_page(notice.text, notice.button).c_str(), nullptr);
        });
    }

private:
    // Hands `work` to the event loop. The window may close before it runs, so it checks again there.
    Result<void> post(std::function<void(MainWindowState&)> work) {
        if (!m_state->alive) return Error{0, "the window \"" + m_state->label + "\" is closed"};
        struct Request {
            std::shared_ptr<MainWindowState> state;
            std::function<void(MainWindowState&)> work;
        };
        // When the calling thread is the one running the main loop, the work runs at once, before
        // post() returns. From another thread it is queued for the loop. In both cases the last
        // lambda frees the Request, whether or not the work ran.
        g_main_context_invoke_full(
            nullptr, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* request = static_cast<Request*>(data);
                if (request->state->alive) request->work(*request->state);
                return G_SOURCE_REMOVE;
            },
            new Request{m_state, std::move(work)}, [](gpointer data) { delete static_cast<Request*>(data); });
        return {};
    }

    std::shared_ptr<MainWindowState> m_state;
};

// Acts on the widgets directly instead of posting, so it belongs on the thread that runs GTK. It
// holds a plain reference to the state, which must therefore outlive the probe.
class GtkProbe final : public WindowProbe {
public:
    explicit GtkProbe(MainWindowState& state) : m_state(state) {}

    std::string uri() override {
        const char* uri = m_state.alive ? webkit_web_view_get_uri(m_state.view) : nullptr;
        return uri != nullptr ? uri : "";
    }
    std::string window_title() override {
        const char* title = m_state.alive ? gtk_window_get_title(m_state.window) : nullptr;
        return title != nullptr ? title : "";
    }

    // The body runs as an async function, so it may use await and hands back its value with
    // return. The value reaches done as JSON text, or as an error if the script throws.
    void call_js(const std::string& body, std::function<void(Result<std::string>)> done) override {
        using Done = std::function<void(Result<std::string>)>;
        webkit_web_view_call_async_javascript_function(
            m_state.view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                // Takes back the heap copy made below, so it is freed on the error path as well as
                // after a normal answer.
                std::unique_ptr<Done> callback(static_cast<Done*>(data));
                GError* error = nullptr;
                JSCValue* value =
                    webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
                if (value == nullptr) {
                    (*callback)(Error{error->code, error->message});
                    g_clear_error(&error);
                    return;
                }
                // A result with no JSON form, such as undefined, gives a null pointer here and is
                // reported as "null".
                char* json = jsc_value_to_json(value, 0);
                (*callback)(std::string(json != nullptr ? json : "null"));
                g_free(json);
                g_object_unref(value);
            },
            new Done(std::move(done)));
    }

    // x and y count pixels of the snapshot, from the top left of the visible region. done receives
    // nullopt when the snapshot fails or the point lies outside it.
    void sample_pixel(int x, int y, std::function<void(std::optional<manifest::Rgba>)> done) override {
        struct Sample {
            int x, y;
            std::function<void(std::optional<manifest::Rgba>)> done;
        };
        webkit_web_view_get_snapshot(
            m_state.view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Sample> sample(static_cast<Sample*>(data));
                cairo_surface_t* surface =
                    webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
                if (surface == nullptr) return sample->done(std::nullopt);
                // Cairo requires a flush before the surface's memory is read directly, so that
                // pending drawing has reached it.
                cairo_surface_flush(surface);
                const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
                std::optional<manifest::Rgba> colour;
                if (sample->x >= 0 && sample->y >= 0 && sample->x < w && sample->y < h) {
                    // Rows may be padded, so the row is found by the surface's stride and not by
                    // width times four.
                    const unsigned char* row =
                        cairo_image_surface_get_data(surface) + sample->y * cairo_image_surface_get_stride(surface);
                    std::uint32_t argb = 0;
                    std::memcpy(&argb, row + sample->x * 4, 4);  // native-endian ARGB32
                    // ARGB32 holds alpha in the top byte, then red, green and blue. A pixel of
                    // 0x80102030 yields 0x10, 0x20, 0x30 and, last, 0x80 for alpha.
                    colour = manifest::Rgba{static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                                            static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
                }
                cairo_surface_destroy(surface);
                sample->done(colour);
            },
            new Sample{x, y, std::move(done)});
    }

    void close() override {
        // Asks for a close as the title bar's button does, so it passes through on_delete and the
        // page still gets to finish its saves.
        if (m_state.alive) gtk_window_close(m_state.window);
    }

    // Gives x, y, width and height in that order, or four zeros once the window is closed.
    std::array<int, 4> frame() override {
        std::array<int, 4> f{};
        if (!m_state.alive) return f;
        gtk_window_get_position(m_state.window, &f[0], &f[1]);
        gtk_window_get_size(m_state.window, &f[2], &f[3]);
        return f;
    }

    void resize(int width, int height) override {
        if (m_state.alive) gtk_window_resize(m_state.window, width, height);
    }

    // No allow list is given, so the script runs in the top frame of whatever page is loaded,
    // local or not. This differs from the frame token script, which is limited to local pages. A
    // document that has already started is not affected.
    void add_start_script(const std::string& script) override {
        WebKitUserScript* start = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(m_state.view), start);
        webkit_user_script_unref(start);
    }

private:
    MainWindowState& m_state;
};

// One object with two faces: the setup hook and the run callback see it as App, while the program
// owns it as Application. Signal handlers, idle work and timers hold its raw address, and the
// scheme handler and the bridge hold the address of its context. It must therefore stay in place
// while any of them can still run.
class ToolkitApp final : public App, public Application {
public:
    ToolkitApp(manifest::AppContext context, std::shared_ptr<WindowObserver> observer)
        : m_context(std::move(context)), m_observer(std::move(observer)), m_state(std::make_shared<MainWindowState>()),
          m_probe(*m_state) {}

    Result<void> create_main_window(const AppBuilder& builder);

    std::shared_ptr<WindowHandle> get_window(std::string_view label) override {
        if (label != m_state->label || !m_state->alive) return nullptr;
        return std::make_shared<GtkWindowHandle>(m_state);
    }

    // Blocks until the main loop is quit. The callback sees ready from the first idle turn,
    // exit_requested when the window is destroyed, and exit after the loop has returned.
    int run(RunCallback callback) override {
        m_callback = std::move(callback);
        // Queued as idle work so that ready is sent from inside the running loop and not ahead of
        // it.
        g_idle_add(
            [](gpointer self) -> gboolean {
                static_cast<ToolkitApp*>(self)->emit(RunEvent::ready);
                return G_SOURCE_REMOVE;
            },
            this);
        // A terminal's Ctrl+C, a hang-up or the session's SIGTERM ends the studio as closing its
        // window does, so the server is stopped with it instead of being left holding the port.
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) g_unix_signal_add(signal_number, on_stop_signal, this);
        gtk_main();
        emit(RunEvent::exit);
        return 0;
    }

private:
    void emit(RunEvent event) {
        // The callback is stored only in run(), so an event raised before that is dropped.
        if (m_callback) m_callback(*this, event);
    }

    // Closing first lets the page finish the saves it owes the server, which the exit request
    // is about to stop: the window goes once they have been answered, or at the deadline.
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
        auto* app = static_cast<ToolkitApp*>(self);
        // A repeated close request while the page is still saving is swallowed, so the script and
        // the deadline are each started once.
        if (app->m_closing) return TRUE;
        app->m_closing = true;
        webkit_web_view_call_async_javascript_function(
            app->m_state->view, kFinishSavesScript, -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* view, GAsyncResult* result, gpointer self) {
                JSCValue* value =
                    webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
                if (value != nullptr) g_object_unref(value);
                // The outcome of the script does not matter: a page that threw an error closes the
                // window just as one whose saves settled.
                static_cast<ToolkitApp*>(self)->finish_closing();
            },
            app);
        g_timeout_add(
            kFinishSavesDeadlineMs,
            [](gpointer self) -> gboolean {
                static_cast<ToolkitApp*>(self)->finish_closing();
                return G_SOURCE_REMOVE;
            },
            app);
        // TRUE stops GTK's default handling, which would destroy the window at once and take the
        // page's unfinished saves with it.
        return TRUE;
    }

    // Reached from both the script's answer and the deadline, whichever comes first. If the saves
    // settle after 300 ms the window goes then, and the timer's later call finds it closed and
    // does nothing.
    void finish_closing() {
        if (!m_state->alive || m_closed) return;
        // Set before the destroy call, because that call runs on_destroy before it returns.
        m_closed = true;
        gtk_widget_destroy(GTK_WIDGET(m_state->window));
    }

    static void on_destroy(GtkWidget*, gpointer self) {
        auto* app = static_cast<ToolkitApp*>(self);
        // Cleared before the event is sent, so a callback that asks for the window during
        // exit_requested gets null from get_window, and handles refuse new work.
        app->m_state->alive = false;
        // The only window is gone: that is the exit request.
        app->emit(RunEvent::exit_requested);
        gtk_main_quit();
    }

    // GLib calls this from the main loop and not from inside the signal handler, so GTK calls are
    // allowed here. A second signal during the save wait ends in on_delete's early return and does
    // not shorten the wait.
    static gboolean on_stop_signal(gpointer self) {
        auto* app = static_cast<ToolkitApp*>(self);
        if (app->m_state->alive) {
            app->m_probe.close();
        } else {
            // With no window left there is no destroy handler to end the loop, so it is quit
            // directly.
            gtk_main_quit();
        }
        // Keeps the source installed, so later signals also come here instead of killing the
        // process.
        return G_SOURCE_CONTINUE;
    }

    // The notice's button is a link to an address of ours that no page loads: its press runs
    // the button's work, once, and only from the notice itself, which runs no script.
    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self) {
        // FALSE leaves the decision to WebKit's default handling. That covers new windows and
        // responses as well as ordinary navigations.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (target == nullptr || kNoticeButtonUri != target) return FALSE;
        webkit_policy_decision_ignore(decision);
        MainWindowState& state = *static_cast<ToolkitApp*>(self)->m_state;
        const char* shown = webkit_web_view_get_uri(view);
        if (state.notice_button && shown != nullptr && std::string_view(shown) == "about:blank") {
            // After the decision, outside WebKit's signal: the press may load a page.
            auto* press = new std::function<void()>(std::move(state.notice_button));
            // A moved-from std::function has no specified content, so it is emptied explicitly. A
            // second click then finds no press to run.
            state.notice_button = nullptr;
            g_idle_add_full(
                G_PRIORITY_DEFAULT_IDLE,
                [](gpointer work) -> gboolean {
                    (*static_cast<std::function<void()>*>(work))();
                    return G_SOURCE_REMOVE;
                },
                press, [](gpointer work) { delete static_cast<std::function<void()>*>(work); });
        }
        // The link counts as handled even when no press was run, so its address is never loaded.
        return TRUE;
    }

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
        auto* app = static_cast<ToolkitApp*>(self);
        // WebKit also sends the finished event after a failed load, so the observer must not take
        // it as proof that the page arrived.
        if (event == WEBKIT_LOAD_FINISHED && app->m_observer) app->m_observer->load_finished(app->m_probe);
    }

    // Declared before the other members and kept for the object's whole life, because the asset
    // scheme and the bridge environment point into it.
    manifest::AppContext m_context;
    std::shared_ptr<WindowObserver> m_observer;
    std::shared_ptr<MainWindowState> m_state;
    // Bound to *m_state in the constructor, so it must stay declared after m_state.
    GtkProbe m_probe;
    RunCallback m_callback;
    // m_closing marks the first close request and m_closed the start of the destroy. Between the
    // two, the page is finishing its saves.
    bool m_closing = false, m_closed = false;
};

void apply_background(GtkWidget* window, const manifest::Rgba& colour) {
    // With three-digit channels the text is 53 characters long, so the buffer has room to spare.
    char css[96];
    std::snprintf(css, sizeof css, "window { background-color: rgba(%u,%u,%u,%.3f); }", colour.red, colour.green,
                  colour.blue, colour.alpha / 255.0);
    GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
    gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
    // The provider applies to this window's own style context and not to its children. The context
    // takes its own reference, so the local one may go.
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void apply_icon(GtkWindow* window, const manifest::WindowIcon& icon) {
    // Four bytes are needed per pixel, so a 32 by 32 icon must hold exactly 4096. Anything else
    // would let GTK read past the data, and the window then keeps its default icon. The cast makes
    // the product a size_t.
    if (icon.rgba == nullptr || icon.size != static_cast<std::size_t>(icon.width) * icon.height * 4) return;
    // The pixbuf uses the pixels in place and is given no function to free them, so icon.rgba must
    // stay valid as long as the window holds the icon.
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                          icon.height, icon.width * 4, nullptr, nullptr));
    gtk_window_set_icon(window, pixbuf.get());
}

// The primary monitor's area less the desktop's panels, in logical pixels.
WindowRect work_area() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // Some displays name no primary monitor, and the first one is used instead. With no monitor at
    // all, the area stays empty.
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, 0, 0};
    if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
    return {area.x, area.y, area.width, area.height};
}

// Builds the window from the first configured entry only. Settings and plugins are checked before
// any widget exists, so a bad configuration fails without leaving a window behind.
Result<void> ToolkitApp::create_main_window(const AppBuilder& builder) {
    const manifest::AppSettings& settings = m_context.settings;
    if (settings.windows.empty()) return Error{0, "no window is configured"};
    const manifest::WindowConfig& config = settings.windows.front();
    bool shell = false, fs = false;
    for (const Plugin& plugin : builder.plugins()) {
        if (plugin.name == "shell") shell = true;
        else if (plugin.name == "fs") fs = true;
        else return Error{0, "unknown plugin \"" + plugin.name + "\""};
    }

    WebKitWebContext* web_context = webkit_web_context_get_default();
    // Must come before the first load below, which uses this scheme.
    register_asset_scheme(web_context, m_context);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    m_state->label = config.label;
    m_state->window = GTK_WINDOW(window);
    gtk_window_set_title(m_state->window, config.title.c_str());
    // The configured size is fitted to the work area first, and the same result supplies the
    // position used for centring.
    const WindowRect placed =
        fit_window(work_area(), {config.width, config.height, config.min_width, config.min_height});
    gtk_window_set_default_size(m_state->window, placed.width, placed.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(m_state->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    if (config.center) gtk_window_move(m_state->window, placed.x, placed.y);
    gtk_window_set_resizable(m_state->window, config.resizable);
    gtk_window_set_decorated(m_state->window, config.decorations);
    apply_background(window, config.background_color);
    apply_icon(m_state->window, m_context.icon);

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    // The web context and the content manager can only be set while the view is being constructed,
    // so both are passed as properties here.
    GtkWidget* view_widget = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager", content.get(), nullptr));
    m_state->view = WEBKIT_WEB_VIEW(view_widget);
    const manifest::Rgba& bg = config.background_color;
    const GdkRGBA paint{bg.red / 255.0, bg.green / 255.0, bg.blue / 255.0, bg.alpha / 255.0};
    // The view paints over the window, so it needs the same colour to show it until the page draws
    // its own. GdkRGBA takes 0 to 1, so a channel of 51 becomes 0.2.
    webkit_web_view_set_background_color(m_state->view, &paint);

    // If no random token could be had, the last field is empty and the bridge refuses every call.
    BridgeEnvironment bridge{&m_context, std::string(g_get_user_data_dir()) + "/" + settings.identifier,
                             "WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
                                 std::to_string(webkit_get_minor_version()) + "." +
                                 std::to_string(webkit_get_micro_version()),
                             new_frame_token()};
    // Connected before the start page is loaded, so that its first document already gets the token
    // script and finds the message handler.
    connect_bridge(content.get(), m_state, bridge, shell, fs);

    gtk_container_add(GTK_CONTAINER(window), view_widget);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(view_widget, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_widget, "decide-policy", G_CALLBACK(on_decide_policy), this);

    const std::string start = std::string(kLocalOrigin) + "/" + config.url;
    webkit_web_view_load_uri(m_state->view, start.c_str());
    if (config.visible) gtk_widget_show_all(window);
    if (config.focus) gtk_window_present(m_state->window);
    if (m_observer) m_observer->attached(m_probe);
    return {};
}

// The names are set before GTK starts and before the context is moved into the application. The
// window is created before the setup hook runs, so the hook can already fetch it with get_window.
Result<std::unique_ptr<Application>> build_application(const AppBuilder& builder, manifest::AppContext context,
                                                       std::shared_ptr<WindowObserver> observer) {
    // Names the web view's data folders ($XDG_DATA_HOME/<identifier>, ...).
    g_set_prgname(context.settings.identifier.c_str());
    g_set_application_name(context.settings.product_name.c_str());
    if (!gtk_init_check(nullptr, nullptr)) return Error{0, "cannot open a display (is DISPLAY set?)"};

    auto app = std::make_unique<ToolkitApp>(std::move(context), std::move(observer));
    if (Result<void> created = app->create_main_window(builder); !created) return created.error();
    if (builder.setup_hook()) {
        if (Result<void> setup = builder.setup_hook()(*app); !setup) {
            return Error{setup.error().code, "the setup hook failed: " + setup.error().message};
        }
    }
    return std::unique_ptr<Application>(std::move(app));
}

}  // namespace
}  // namespace ostrelo::window::gtk

// The module's one visible name: the program looks it up once it has loaded the module.
extern "C" __attribute__((visibility("default"))) ostrelo::window::BuildApplication* ostrelo_window_toolkit() {
    // The conversion compiles only while build_application has exactly the BuildApplication
    // signature, so a mismatch is caught here and not by the program that loads the module.
    return &ostrelo::window::gtk::build_application;
}
