#include "common/paths.h"

#include "common/utf8.h"

namespace ostrelo {
namespace {

bool is_separator(char c, PathStyle style) { return c == '/' || (style == PathStyle::windows && c == '\\'); }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Length of the Windows prefix and root separator: "C:\" -> 3, "C:" -> 2, "\\server\share\" ->
// its whole length, "\\?\C:\" -> 7, a rooted "\x" -> 1, a relative path -> 0.
std::size_t windows_root_length(std::string_view p) {
    const auto sep = [&](std::size_t i) { return i < p.size() && (p[i] == '\\' || p[i] == '/'); };
    std::size_t i = 0;
    if (p.size() >= 4 && p.substr(0, 4) == "\\\\?\\") {
        i = 4;
        if (p.size() >= i + 2 && is_drive_letter(p[i]) && p[i + 1] == ':') return sep(i + 2) ? i + 3 : i + 2;
        if (p.size() >= i + 4 && p.substr(i, 4) == "UNC\\") i += 4;
        else return i;  // other verbatim prefixes: keep "\\?\" as the root
    } else if (sep(0) && sep(1)) {
        i = 2;
    } else if (p.size() >= 2 && is_drive_letter(p[0]) && p[1] == ':') {
        return sep(2) ? 3 : 2;
    } else {
        return sep(0) ? 1 : 0;
    }
    // UNC: server and share are both part of the prefix.
    for (int part = 0; part < 2; ++part) {
        while (i < p.size() && !sep(i)) ++i;
        if (part == 0 && i < p.size()) ++i;
    }
    return sep(i) ? i + 1 : i;
}

std::size_t root_length(std::string_view p, PathStyle style) {
    if (style == PathStyle::windows) return windows_root_length(p);
    return (!p.empty() && p[0] == '/') ? 1 : 0;
}

}  // namespace

std::optional<std::string> parent_folder(std::string_view path, PathStyle style) {
    const std::size_t root = root_length(path, style);
    std::size_t end = path.size();
    while (end > root && is_separator(path[end - 1], style)) --end;
    if (end <= root) return std::nullopt;  // nothing but the root
    std::size_t cut = end;
    while (cut > root && !is_separator(path[cut - 1], style)) --cut;
    // `cut` now sits after the separator before the last component.
    std::size_t keep = cut;
    while (keep > root && is_separator(path[keep - 1], style)) --keep;
    if (keep == 0) return std::nullopt;  // a single relative component has no folder
    return std::string(path.substr(0, keep));
}

std::string join_path(std::string_view base, std::string_view relative, PathStyle style) {
    std::string out(base);
    if (!out.empty() && !is_separator(out.back(), style)) out += style == PathStyle::windows ? '\\' : '/';
    out.append(relative);
    return out;
}

std::string display_form(std::string_view path) { return to_valid_utf8(path); }

}  // namespace ostrelo
