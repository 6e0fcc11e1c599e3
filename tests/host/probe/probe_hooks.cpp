// Hooks of the test build of the host: the readiness wait can be shortened, and the window
// reports what it shows. Read only here; the program itself keeps the fixed values.
//
//   OSTRELO_PROBE_ATTEMPTS, OSTRELO_PROBE_PAUSE_MS   readiness attempts and pause
//   OSTRELO_PROBE_REPORT                             file that receives one JSON object per line
//   OSTRELO_PROBE_RESIZE=WxH                         asks for that size once the first page loaded
//   OSTRELO_PROBE_FRAME=URL                          each page also loads URL in an iframe and reports
//                                                    what that frame posts back to it
//   OSTRELO_PROBE_COLLECT=1                          each page also asks the bridge again once the
//                                                    script engine has run a full collection
//   OSTRELO_PROBE_SCRIPT=FILE                        each page, once reported, also runs FILE (the body
//                                                    of an async function) and reports its answer
//   OSTRELO_PROBE_START_SCRIPT=FILE                  each page runs FILE at its document start
// SIGUSR1 closes the window as the user would; SIGUSR2 presses the button of the host's notice.
#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "hooks/hooks.h"

namespace ostrelo::hooks {
namespace {

std::optional<long> env_number(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0') return std::nullopt;
    return value;
}

// What the page is asked on every load, after `frameUrl` and `collect` are set. `post` goes
// through WebKit's message handler, which is how page script reaches the native bridge.
constexpr const char* kPageQuestions = R"JS(
const post = async (message) => {
  try { return { ok: await window.webkit.messageHandlers.ostrelo.postMessage(message) }; }
  catch (e) { return { error: String((e && e.message) || e) }; }
};
const bg = (el) => el ? getComputedStyle(el).backgroundColor : null;
return {
  title: document.title,
  text: document.body ? document.body.innerText.trim().slice(0, 200) : null,
  paint: await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))
    .then(() => performance.getEntriesByType('paint')).then((entries) => entries.map((e) => ({ name: e.name, epochMs: performance.timeOrigin + e.startTime }))),
  // The mode's views are chunks of their own, fetched from the same origin as the page.
  views: await (async () => {
    for (let i = 0; i < 100 && document.querySelector('[data-loading-view]'); i++) {
      await new Promise((done) => setTimeout(done, 50));
    }
    const names = (attribute) => [...document.querySelectorAll(`[${attribute}]`)].map((el) => el.getAttribute(attribute));
    const canvas = document.querySelector('main > section > :not([data-loading-view]):not([data-failed-view])');
    return { loading: names('data-loading-view'), failed: names('data-failed-view'), canvas: canvas !== null };
  })(),
  bodyBackground: bg(document.body),
  rootBackground: bg(document.documentElement),
  bridgeGlobals: Object.getOwnPropertyNames(window).filter((k) => /ostrelo|bridge|ipc|invoke|native/i.test(k)),
  windowTitle: await post({ cmd: 'plugin:window|title' }),
  appVersion: await post({ cmd: 'plugin:app|version' }),
  // A full collection drops the engine's wrappers that no script holds. `held` lives through
  // the first rounds' young collections, so only a full one takes it.
  afterCollection: collect && await (async () => {
    let held = {};
    const ref = new WeakRef(held);
    for (let round = 0; round < 2000 && ref.deref() !== undefined; round++) {
      if (round === 20) held = null;
      const garbage = [];
      for (let i = 0; i < 50000; i++) garbage.push({ i });
      await new Promise((done) => setTimeout(done, 0));
    }
    return { collected: ref.deref() === undefined, appVersion: await post({ cmd: 'plugin:app|version' }) };
  })(),
  frame: frameUrl && await new Promise((done) => {
    const frame = document.createElement('iframe');
    const timer = setTimeout(() => done({ timedOut: true }), 10000);
    addEventListener('message', (e) => {
      if (e.source === frame.contentWindow) { clearTimeout(timer); done(e.data); }
    });
    frame.src = frameUrl;
    document.body.appendChild(frame);
  }),
  outerSize: await post({ cmd: 'plugin:window|outer_size' }),
  shortExecute: await post({ cmd: 'plugin:shell|execute',
                             args: { name: 'run-ostrelo-server', cmd: 'python', args: ['-m', 'pelmar.server'] } }),
};
)JS";

std::string hex(const manifest::Rgba& c) {
    char text[10];
    if (c.alpha == 255) std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
    else std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.red, c.green, c.blue, c.alpha);
    return text;
}

class ReportingObserver final : public window::WindowObserver {
public:
    explicit ReportingObserver(std::string path) : m_path(std::move(path)) {}

    void attached(window::WindowProbe& probe) override {
        m_probe = &probe;
        if (const char* start = std::getenv("OSTRELO_PROBE_START_SCRIPT"); start != nullptr && *start != '\0') {
            std::ostringstream script;
            script << std::ifstream(start).rdbuf();
            probe.add_start_script(script.str());
        }
        const std::array<int, 4> f = probe.frame();
        write({{"event", "started"}, {"pid", ::getpid()}, {"frame", f}, {"window_title", probe.window_title()}});
        // What the window paints before the page has drawn anything.
        probe.sample_pixel(3, 3, [this](std::optional<manifest::Rgba> pixel) {
            write({{"event", "first_frame"}, {"pixel", pixel ? hex(*pixel) : ""}, {"uri", m_probe->uri()}});
        });
        g_unix_signal_add(
            SIGUSR1,
            [](gpointer self) -> gboolean {
                auto* observer = static_cast<ReportingObserver*>(self);
                observer->write({{"event", "closing"}});
                observer->m_probe->close();
                return G_SOURCE_REMOVE;
            },
            this);
        g_unix_signal_add(
            SIGUSR2,
            [](gpointer self) -> gboolean {
                auto* observer = static_cast<ReportingObserver*>(self);
                observer->m_probe->call_js(
                    "const button = document.querySelector('a'); if (button) button.click(); return !!button;",
                    [observer](Result<std::string> pressed) {
                        observer->write({{"event", "pressed"}, {"found", pressed ? pressed.value() : "error"}});
                    });
                return G_SOURCE_CONTINUE;
            },
            this);
    }

    void load_finished(window::WindowProbe& probe) override {
        const std::string uri = probe.uri();
        write({{"event", "load_finished"}, {"uri", uri}});
        // Give the page a moment to run its script and paint before looking at it.
        auto* pending = new std::pair<ReportingObserver*, std::string>(this, uri);
        g_timeout_add(
            400,
            [](gpointer data) -> gboolean {
                std::unique_ptr<std::pair<ReportingObserver*, std::string>> p(
                    static_cast<std::pair<ReportingObserver*, std::string>*>(data));
                p->first->report_page(p->second);
                return G_SOURCE_REMOVE;
            },
            pending);
    }

private:
    void report_page(const std::string& uri) {
        window::WindowProbe& probe = *m_probe;
        const char* frame = std::getenv("OSTRELO_PROBE_FRAME");
        const char* collect = std::getenv("OSTRELO_PROBE_COLLECT");
        const std::string questions =
            "const frameUrl = " + nlohmann::json(frame != nullptr ? frame : "").dump() +
            ";\nconst collect = " + (collect != nullptr && std::string(collect) == "1" ? "true" : "false") + ";\n" +
            kPageQuestions;
        probe.call_js(questions, [this, uri](Result<std::string> answers) {
            nlohmann::json page = answers ? nlohmann::json::parse(answers.value(), nullptr, false)
                                          : nlohmann::json{{"js_error", answers.error().message}};
            m_probe->sample_pixel(3, 3, [this, uri, page](std::optional<manifest::Rgba> pixel) {
                write({{"event", "load"},
                       {"uri", uri},
                       {"uri_now", m_probe->uri()},
                       {"page", page},
                       {"pixel", pixel ? hex(*pixel) : ""},
                       {"frame", m_probe->frame()}});
                if (!m_resized) {
                    m_resized = true;
                    resize_if_asked();
                }
                run_script_if_asked(uri);
            });
        });
    }

    // Benchmarks drive the page this way: the program itself takes no script from outside.
    void run_script_if_asked(const std::string& uri) {
        const char* path = std::getenv("OSTRELO_PROBE_SCRIPT");
        if (path == nullptr || *path == '\0') return;
        std::ostringstream body;
        body << std::ifstream(path).rdbuf();
        m_probe->call_js(body.str(), [this, uri](Result<std::string> answer) {
            write({{"event", "script"},
                   {"uri", uri},
                   {"answer", answer ? nlohmann::json::parse(answer.value(), nullptr, false)
                                     : nlohmann::json{{"js_error", answer.error().message}}}});
        });
    }

    void resize_if_asked() {
        const char* size = std::getenv("OSTRELO_PROBE_RESIZE");
        int w = 0, h = 0;
        if (size == nullptr || std::sscanf(size, "%dx%d", &w, &h) != 2) return;
        m_probe->resize(w, h);
        g_timeout_add(
            500,
            [](gpointer self) -> gboolean {
                auto* observer = static_cast<ReportingObserver*>(self);
                observer->write({{"event", "resized"}, {"frame", observer->m_probe->frame()}});
                return G_SOURCE_REMOVE;
            },
            this);
    }

    void write(nlohmann::json line) {
        // Milliseconds since the observer was made, which is just before the window.
        line["t_ms"] =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_born).count();
        line["epoch_ms"] =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        std::lock_guard<std::mutex> lock(m_mutex);
        std::ofstream(m_path, std::ios::app) << line.dump() << "\n";
    }

    std::string m_path;
    window::WindowProbe* m_probe = nullptr;
    bool m_resized = false;
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_born = std::chrono::steady_clock::now();
};

}  // namespace

ReadinessOptions readiness_options() {
    ReadinessOptions options;
    // A test that sets the pace sets all of it.
    if (std::getenv("OSTRELO_PROBE_ATTEMPTS") != nullptr || std::getenv("OSTRELO_PROBE_PAUSE_MS") != nullptr)
        options.quick_attempts = 0;
    if (std::optional<long> attempts = env_number("OSTRELO_PROBE_ATTEMPTS"))
        options.attempts = static_cast<int>(*attempts);
    if (std::optional<long> pause = env_number("OSTRELO_PROBE_PAUSE_MS"))
        options.pause = std::chrono::milliseconds(*pause);
    return options;
}

std::shared_ptr<window::WindowObserver> window_observer() {
    const char* report = std::getenv("OSTRELO_PROBE_REPORT");
    if (report == nullptr || *report == '\0') return nullptr;
    return std::make_shared<ReportingObserver>(report);
}

}  // namespace ostrelo::hooks
