/*
 * Converts between UTF-16 and WTF-8 by way of single code points. Each direction decodes one unit
 * sequence at a time and passes the result to the append helper for the other encoding. Neither
 * direction reports failure: from_wide keeps unpaired surrogates, while to_wide puts U+FFFD in
 * place of malformed input and carries on.
 */
#include "platform/win32/wide_text.h"

#include <cstdint>

namespace ostrelo::platform {
namespace {

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Above 0xFFFF the value is split into two 10-bit halves: 0x1F600 less 0x10000 is 0xF600, which
// gives 0xD83D and 0xDE00.
void append_utf16(std::wstring& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<wchar_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (cp >> 10));
        out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    }
}

bool is_high(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string from_wide(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast keeps one unsigned 16-bit unit, whatever the width or sign of wchar_t.
        const std::uint32_t u = static_cast<std::uint16_t>(text[i]);
        if (is_high(u) && i + 1 < text.size() && is_low(static_cast<std::uint16_t>(text[i + 1]))) {
            const std::uint32_t lo = static_cast<std::uint16_t>(text[++i]);
            // Joins the pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        } else {
            append_utf8(out, u);  // a lone surrogate too: that is what makes it WTF-8
        }
    }
    return out;
}

std::wstring to_wide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const auto continuation = [&](std::size_t k) { return k < text.size() && (byte(k) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < text.size();) {
        const std::uint8_t lead = byte(i);
        std::size_t need = 0;
        std::uint32_t cp = 0, min = 0;
        if (lead < 0x80) {
            need = 0;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            need = 1;
            cp = lead & 0x1F;
            // The smallest value that needs this length. Longer-than-necessary forms fall below it
            // and are rejected: C0 80 decodes to 0.
            min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            need = 2;
            cp = lead & 0x0F;
            min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            need = 3;
            cp = lead & 0x07;
            min = 0x10000;
        } else {
            // A stray continuation byte, or a lead of F8 and above, is replaced on its own.
            out += L'\xFFFD';
            ++i;
            continue;
        }
        std::size_t k = 1;
        // Stops at the first byte that is not a continuation, leaving `k` as the number of bytes
        // consumed. For E2 82 41 it ends at 2, so one U+FFFD is written and 41 is read next as
        // "A".
        for (; k <= need && continuation(i + k); ++k) cp = (cp << 6) | (byte(i + k) & 0x3F);
        if (k <= need || cp < min || cp > 0x10FFFF) {
            out += L'\xFFFD';
            i += k;  // the lead and the continuation bytes it did have
            continue;
        }
        append_utf16(out, cp);
        i += need + 1;
    }
    return out;
}

}  // namespace ostrelo::platform
