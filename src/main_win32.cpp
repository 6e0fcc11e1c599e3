// The desktop host on Windows. Its window layer (a WebView2 window) cannot be built here, so
// this program runs the start-up up to the server launch, as the full program does, and then
// ends as at a window that closed at once: the server is stopped and the exit code is 101.
#include <windows.h>

#include <memory>
#include <optional>

#include "common/paths.h"
#include "platform/platform.h"
#include "supervisor/backend_slot.h"
#include "supervisor/interpreter.h"
#include "supervisor/project_root.h"
#include "supervisor/server_launch.h"
#include "supervisor/stderr_pump.h"

namespace {

constexpr int kFatalExitCode = 101;
constexpr std::string_view kNoWindowLayerLine =
    "[ostrelo] This Windows build has no window layer (the WebView2 SDK is not available)";

[[noreturn]] void fatal(ostrelo::platform::Platform& os, const std::string& message) {
    ostrelo::write_error_line(os, message);
    ::ExitProcess(kFatalExitCode);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace ostrelo;
    platform::Platform& os = platform::host_platform();

    if (Result<void> env = prepare_server_environment(os); !env) {
        fatal(os, "[ostrelo] Failed to set the server's environment: " + env.error().message);
    }
    BackendProcessSlot slot;

    const ProjectRoot root = find_project_root(os);
    append_host_log(os, root, "[ostrelo] Starting up...");
    append_host_log(os, root,
                    root ? "[ostrelo] Project root: " + display_form(*root)
                         : std::string("[ostrelo] WARNING: could not locate pelmar/ package from exe path"));

    const std::string program = select_python_interpreter(os, root);
    if (std::unique_ptr<platform::ChildProcess> child = spawn_backend_server(os, program, root)) {
        auto pipe = std::make_shared<std::unique_ptr<platform::ByteReader>>(child->take_stderr());
        const ProjectRoot reader_root = root;
        if (Result<void> reader = os.start_detached_thread(
                [&os, reader_root, pipe] { pump_backend_stderr(os, reader_root, std::move(*pipe)); });
            !reader) {
            fatal(os, "[ostrelo] Failed to start the error-stream reader: " + reader.error().message);
        }
        std::lock_guard<std::mutex> lock(slot.mutex);
        slot.child = std::move(child);
    }

    // Without a window nothing would ever stop the server, so it goes now.
    write_error_line(os, kNoWindowLayerLine);
    stop_backend_on_exit_request(os, window::RunEvent::exit_requested, slot);
    return kFatalExitCode;
}
