/*
 * Supplies default readiness options and no window observer to the host.
 */
#include "hooks/hooks.h"

namespace ostrelo::hooks {

ReadinessOptions readiness_options() { return {}; }
std::shared_ptr<window::WindowObserver> window_observer() { return nullptr; }

}  // namespace ostrelo::hooks
