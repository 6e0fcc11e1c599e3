// Where the window "main" opens on screens of several sizes.
#include <gtest/gtest.h>

#include "window/window_fit.h"

namespace ostrelo::window {
namespace {

// Checks where fit_window places a window in a monitor's work area. Each side takes the configured
// length, shrinks to the area if needed, but stops at the minimum.
TEST(WindowFit, ConfiguredSizeWhereItFitsElseTheLargestThatDoesNeverUnderTheMinimum) {
    const WindowSizes studio{1600, 1000, 1280, 800};
    struct Case {
        const char* screen;
        WindowRect work_area, expected;
    };
    // On 1920x1200 the spare 320 and 200 are halved, giving 160,100. At 1024x768 the minimum wins
    // and the window starts at 0,0, not at a negative position.
    const Case cases[] = {
        {"1920x1200", {0, 0, 1920, 1200}, {160, 100, 1600, 1000}},
        {"exactly the size", {0, 0, 1600, 1000}, {0, 0, 1600, 1000}},
        {"1280x800", {0, 0, 1280, 800}, {0, 0, 1280, 800}},
        {"1440x900 with a top panel and a second monitor left of it", {1920, 32, 1440, 868}, {1920, 32, 1440, 868}},
        {"wide but short", {0, 0, 2560, 900}, {480, 0, 1600, 900}},
        {"smaller than the minimum", {0, 0, 1024, 768}, {0, 0, 1280, 800}},
        {"no monitor known", {0, 0, 0, 0}, {0, 0, 1600, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const WindowRect placed = fit_window(c.work_area, studio);
        EXPECT_EQ(placed, c.expected) << placed.x << "," << placed.y << " " << placed.width << "x" << placed.height;
    }
}

}  // namespace
}  // namespace ostrelo::window
