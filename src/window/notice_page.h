// The page the host shows in place of the studio when it will not open the server's page: a
// string of its own, not an asset, with nothing in it that loads or runs.
#pragma once

#include <string>
#include <string_view>

namespace ostrelo::window {

// Where the notice's button leads. The window catches the navigation and never loads it.
inline constexpr std::string_view kNoticeButtonUri = "ostrelo://notice/press";

// A complete HTML document showing `text` (escaped, a paragraph per line) on the window's
// dark background, and with a `button` label, a link to kNoticeButtonUri that looks like a button.
std::string notice_page(std::string_view text, std::string_view button = {});

}  // namespace ostrelo::window
