// UTF-8 checks and repair for texts that come from outside (paths, the server's error stream).
#pragma once

#include <string>
#include <string_view>

namespace ostrelo {

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// `text` with each ill-formed sequence replaced by U+FFFD, one per maximal subpart as the
// Unicode standard recommends, except that an encoded surrogate (ED A0..BF 80..BF) counts as
// one unit; valid text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

// Valid UTF-8 `text` with each control character written out as an escape: C0 controls and DEL
// as "\xHH", C1 controls as "\u00HH", and the line and bidirectional controls (U+061C, U+200E,
// U+200F, U+2028, U+2029, U+202A..U+202E, U+2066..U+2069) as "\uHHHH". A tab stays as it is: it
// cannot rewrite what a terminal or a log viewer shows.
std::string escape_control_characters(std::string_view text);

}  // namespace ostrelo
