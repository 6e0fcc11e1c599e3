#include "common/utf8.h"

#include <cstdint>

namespace ostrelo {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `i`, or 0 with `bad` set to how many bytes
// form the maximal ill-formed subpart to replace.
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& bad) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) need = 1;
    else if (lead == 0xE0) {
        need = 2;
        lo = 0xA0;
    } else if (lead == 0xED) {
        // An encoded surrogate (how Windows paths carry an unpaired one) is one bad unit.
        if (i + 2 < s.size() && byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xBF && byte(i + 2) >= 0x80 &&
            byte(i + 2) <= 0xBF) {
            bad = 3;
            return 0;
        }
        need = 2;
        hi = 0x9F;
    } else if (lead >= 0xE1 && lead <= 0xEF) need = 2;
    else if (lead == 0xF0) {
        need = 3;
        lo = 0x90;
    } else if (lead >= 0xF1 && lead <= 0xF3) need = 3;
    else if (lead == 0xF4) {
        need = 3;
        hi = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        const bool in_range = i + k < s.size() && (k == 1 ? (byte(i + k) >= lo && byte(i + k) <= hi)
                                                          : (byte(i + k) >= 0x80 && byte(i + k) <= 0xBF));
        if (!in_range) {
            bad = k;
            return 0;
        }
    }
    return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t bad = 0;
        const std::size_t n = sequence_length(text, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string to_valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t bad = 0;
        const std::size_t n = sequence_length(text, i, bad);
        if (n != 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out.append(kReplacement);
            i += bad;
        }
    }
    return out;
}

namespace {

// The code point of the two- or three-byte sequence at `i` when it is one of the line and
// bidirectional controls (they end a line or reorder what follows in a viewer), else 0.
std::uint32_t line_or_bidi_control(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return i + k < text.size() ? static_cast<std::uint8_t>(text[i + k]) : 0; };
    if (at(0) == 0xD8 && at(1) == 0x9C) return 0x061C;  // Arabic letter mark
    if (at(0) != 0xE2 || (at(1) != 0x80 && at(1) != 0x81)) return 0;
    const std::uint32_t code = 0x2000u | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu);
    const bool control = code == 0x200E || code == 0x200F || code == 0x2028 || code == 0x2029 ||
                         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
    return control ? code : 0;
}

}  // namespace

std::string escape_control_characters(std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (const std::uint32_t code = line_or_bidi_control(text, i)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
            i += code == 0x061C ? 1 : 2;
        } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) <= 0x9F) {
            // U+0080..U+009F; in valid UTF-8 a C2 lead is always followed by 80..BF.
            const auto code = static_cast<std::uint8_t>(text[++i]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0xF];
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace ostrelo
