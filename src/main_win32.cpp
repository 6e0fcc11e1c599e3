// The desktop host on Windows. Its window layer (a WebView2 window) cannot be built here, so
// this program runs the start-up up to the server launch, as the full program does, and then
// ends as at a window that closed at once: the server is stopped and the exit code is 101.
#include <windows.h>

#include "platform/platform.h"
#include "supervisor/backend_slot.h"
#include "supervisor/host_startup.h"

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

    BackendProcessSlot slot;
    if (Result<StartedBackend> started = start_backend(os, slot); !started) {
        fatal(os, started.error().message);
    }

    // Without a window nothing would ever stop the server, so it goes now.
    write_error_line(os, kNoWindowLayerLine);
    stop_backend_on_exit_request(os, window::RunEvent::exit_requested, slot);
    return kFatalExitCode;
}
