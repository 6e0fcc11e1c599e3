// The desktop host: starts the generation server, opens the window "main" on the embedded page
// and hands the main thread to the window's event loop.
#include <cstdlib>
#include <memory>
#include <optional>

#include "common/paths.h"
#include "hooks/hooks.h"
#include "manifest/settings.h"
#include "platform/platform.h"
#include "supervisor/app_setup.h"
#include "supervisor/backend_slot.h"
#include "supervisor/interpreter.h"
#include "supervisor/project_root.h"
#include "supervisor/server_launch.h"
#include "supervisor/stderr_pump.h"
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
    platform::Platform& os = platform::host_platform();

    if (Result<void> env = prepare_server_environment(os); !env) {
        fatal(os, "[ostrelo] Failed to set the server's environment: " + env.error().message);
    }

    auto slot = std::make_shared<BackendProcessSlot>();
    std::shared_ptr<BackendProcessSlot> exit_slot = slot;

    const ProjectRoot root = find_project_root(os);
    append_host_log(os, root, "[ostrelo] Starting up...");
    append_host_log(os, root,
                    root ? "[ostrelo] Project root: " + display_form(*root)
                         : std::string("[ostrelo] WARNING: could not locate pelmar/ package from exe path"));

    const std::string program = select_python_interpreter(os, root);
    std::optional<platform::ProcessId> backend_pid;
    if (std::unique_ptr<platform::ChildProcess> child = spawn_backend_server(os, program, root)) {
        backend_pid = child->id();
        // std::function needs a copyable body, so the pipe travels in a shared holder.
        auto pipe = std::make_shared<std::unique_ptr<platform::ByteReader>>(child->take_stderr());
        const ProjectRoot reader_root = root;
        if (Result<void> reader = os.start_detached_thread(
                [&os, reader_root, pipe] { pump_backend_stderr(os, reader_root, std::move(*pipe)); });
            !reader) {
            fatal(os, "[ostrelo] Failed to start the error-stream reader: " + reader.error().message);
        }
        std::lock_guard<std::mutex> lock(slot->mutex);
        slot->child = std::move(child);
    }

    window::AppBuilder builder;
    const WaiterPlan plan{root, backend_pid, hooks::readiness_options()};
    builder.plugin(window::shell_plugin({{"open", true}}))
        .plugin(window::fs_plugin())
        .setup([&os, plan](window::App& app) { return on_app_setup(os, app, plan); });

    std::optional<Result<manifest::AppContext>> context;
    if (Result<void> thread = os.run_on_thread_with_stack(
            kContextStackBytes, [&context] { context.emplace(manifest::build_app_context(manifest::embedded_asset_store())); });
        !thread) {
        fatal(os, "unable to create thread with 8MiB stack: " + thread.error().message);
    }
    if (!context || !context->ok()) {
        fatal(os, "[ostrelo] Failed to create the application context: " +
                      (context ? context->error().message : std::string("no result")));
    }

    Result<std::unique_ptr<window::Application>> app =
        window::build_application(builder, std::move(*context).value(), hooks::window_observer());
    if (!app) fatal(os, "[ostrelo] Failed to build the application: " + app.error().message);

    return app.value()->run([&os, exit_slot](window::App&, window::RunEvent event) {
        stop_backend_on_exit_request(os, event, *exit_slot);
    });
}
