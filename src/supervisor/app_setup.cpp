#include "supervisor/app_setup.h"

namespace ostrelo {

Result<void> on_app_setup(platform::Platform& os, window::App& app, const WaiterPlan& plan) {
    std::shared_ptr<window::WindowHandle> main_window = app.get_window(kMainWindowLabel);
    if (!main_window) return Error{0, "the window \"main\" does not exist"};
    return os.start_detached_thread([&os, plan, main_window] {
        // The results are ignored: a closed window simply refuses the request.
        const WaiterWindow window{[&main_window](const std::string& url) { (void)main_window->navigate(url); },
                                  [&main_window](const std::string& text) { (void)main_window->show_notice(text); }};
        wait_for_backend_then_navigate(os, plan.root, plan.backend, window, plan.options);
    });
}

}  // namespace ostrelo
