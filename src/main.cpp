// The desktop host: starts the generation server, opens the window "main" on the embedded page
// and hands the main thread to the window's event loop.
#include <cstdlib>
#include <memory>
#include <optional>

#include "hooks/hooks.h"
#include "manifest/settings.h"
#include "platform/platform.h"
#include "supervisor/app_setup.h"
#include "supervisor/backend_slot.h"
#include "supervisor/host_startup.h"
#include "window/backend.h"

namespace {

constexpr int kFatalExitCode = 101;
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// A server that already runs is left alone on these paths.
[[noreturn]] void fatal(ostrelo::platform::Platform& os, const std::string& message) {
    ostrelo::write_error_line(os, message);
    std::_Exit(kFatalExitCode);
}

}  // namespace

int main() {
    using namespace ostrelo;
    // First, before anything opens a file: the platform also fills closed standard streams.
    platform::Platform& os = platform::host_platform();

    window::choose_page_rendering();
    // The server's warm-up is the longest wait of the start, so it begins before anything else.
    auto slot = std::make_shared<BackendProcessSlot>();
    Result<StartedBackend> started = start_backend(os, *slot);
    if (!started) fatal(os, started.error().message);

    window::AppBuilder builder;
    const SupervisorPlan plan{started.value().root, started.value().program, slot, hooks::readiness_options()};
    builder.plugin(window::shell_plugin({{"open", true}}))
        .plugin(window::fs_plugin())
        .setup([&os, plan](window::App& app) { return on_app_setup(os, app, plan); });

    std::optional<Result<manifest::AppContext>> context;
    if (Result<void> thread = os.run_on_thread_with_stack(
            kContextStackBytes,
            [&context] { context.emplace(manifest::build_app_context(manifest::embedded_asset_store())); });
        !thread) {
        fatal(os, "unable to create thread with 8MiB stack: " + thread.error().message);
    }
    if (!context || !context->ok()) {
        fatal(os, "[ostrelo] Failed to create the application context: " +
                      (context ? context->error().message : std::string("no result")));
    }

    Result<window::BuildApplication*> toolkit = window::load_toolkit();
    if (!toolkit) fatal(os, "[ostrelo] Failed to build the application: " + toolkit.error().message);
    Result<std::unique_ptr<window::Application>> app =
        toolkit.value()(builder, std::move(*context).value(), hooks::window_observer());
    if (!app) fatal(os, "[ostrelo] Failed to build the application: " + app.error().message);

    return app.value()->run(
        [&os, slot](window::App&, window::RunEvent event) { stop_backend_on_exit_request(os, event, *slot); });
}
