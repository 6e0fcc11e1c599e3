// Text conversion at the Win32 boundary: the host's texts are WTF-8, the API's are UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace ostrelo::platform {

// UTF-16 to WTF-8: an unpaired surrogate becomes its 3-byte form instead of being lost, so a
// path that is not valid Unicode survives the round trip.
std::string from_wide(std::wstring_view text);

// WTF-8 to UTF-16. Encoded surrogates come back as themselves; bytes that are not WTF-8 at all
// become U+FFFD each.
std::wstring to_wide(std::string_view text);

}  // namespace ostrelo::platform
