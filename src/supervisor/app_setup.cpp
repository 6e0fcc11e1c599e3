#include "supervisor/app_setup.h"

namespace ostrelo {

Result<void> on_app_setup(platform::Platform& os, window::App& app, const WaiterPlan& plan) {
    std::shared_ptr<window::WindowHandle> main_window = app.get_window(kMainWindowLabel);
    if (!main_window) return Error{0, "the window \"main\" does not exist"};
    return os.start_detached_thread([&os, plan, main_window] {
        wait_for_backend_then_navigate(
            os, plan.root, plan.backend,
            // The result is ignored: a closed window simply refuses the request.
            [&main_window](const std::string& url) { (void)main_window->navigate(url); }, plan.options);
    });
}

}  // namespace ostrelo
