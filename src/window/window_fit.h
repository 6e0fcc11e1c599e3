// Where the window "main" opens: its configured size where the screen's work area holds it,
// else the largest that fits there, never under its minimum size.
#pragma once

namespace ostrelo::window {

struct WindowRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowRect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

struct WindowSizes {
    int width, height, min_width, min_height;
};

// Centred in `work_area`; a window kept at its minimum on a smaller screen starts at the work
// area's top left, so its header stays on the screen. An empty work area (no monitor known)
// gives the configured size.
WindowRect fit_window(const WindowRect& work_area, const WindowSizes& sizes);

}  // namespace ostrelo::window
