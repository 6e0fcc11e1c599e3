// The page the host shows in place of the studio when it will not open the server's page: a
// string of its own, not an asset, with nothing in it that loads or runs.
#pragma once

#include <string>
#include <string_view>

namespace ostrelo::window {

// A complete HTML document showing `text` (escaped) on the window's dark background.
std::string notice_page(std::string_view text);

}  // namespace ostrelo::window
