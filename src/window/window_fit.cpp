#include "window/window_fit.h"

#include <algorithm>

namespace ostrelo::window {
namespace {

// The window's length and its offset along one side of the work area.
void fit_side(int start, int room, int wanted, int least, int& at, int& length) {
    if (room <= 0) room = wanted;  // the screen tells nothing: the configured size
    length = std::max(std::min(wanted, room), least);
    at = start + std::max((room - length) / 2, 0);
}

}  // namespace

WindowRect fit_window(const WindowRect& work_area, const WindowSizes& sizes) {
    WindowRect placed;
    fit_side(work_area.x, work_area.width, sizes.width, sizes.min_width, placed.x, placed.width);
    fit_side(work_area.y, work_area.height, sizes.height, sizes.min_height, placed.y, placed.height);
    return placed;
}

}  // namespace ostrelo::window
