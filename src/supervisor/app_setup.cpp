/*
 * Wraps the window "main" in three callbacks, for a URL, a notice and a notice with a restart
 * button, and hands them to a ServerSupervisor whose start result becomes the hook's own.
 */
#include "supervisor/app_setup.h"

namespace ostrelo {

Result<void> on_app_setup(platform::Platform& os, window::App& app, const SupervisorPlan& plan) {
    std::shared_ptr<window::WindowHandle> main_window = app.get_window(kMainWindowLabel);
    if (!main_window) return Error{0, "the window \"main\" does not exist"};
    // The results are ignored: a closed window simply refuses the request.
    SupervisedWindow window{
        [main_window](const std::string& url) { (void)main_window->navigate(url); },
        [main_window](const std::string& text) {
            (void)main_window->show_notice(window::Notice{text, {}, nullptr});
        },
        [main_window](const std::string& text, std::function<void()> restart) {
            (void)main_window->show_notice(window::Notice{text, std::string(kRestartButton), std::move(restart)});
        }};
    // This shared_ptr is a temporary, so after the statement the supervisor lives only through
    // copies taken during start.
    return std::make_shared<ServerSupervisor>(os, plan, std::move(window))->start();
}

}  // namespace ostrelo
