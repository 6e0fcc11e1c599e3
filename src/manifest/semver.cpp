/*
 * Parses a version by peeling it from the right: the build part comes off first, then the
 * pre-release, and what remains must be three dotted numbers. Each part is checked as it is cut
 * off, and the first bad one makes the whole result empty.
 */
#include "manifest/semver.h"

#include <cctype>
#include <limits>

namespace ostrelo::manifest {
namespace {

bool parse_number(std::string_view text, std::uint64_t& out) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently. With digit 6 the
        // limit is 1844674407370955160, so 18446744073709551616 is refused while
        // 18446744073709551615 passes.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

// Dot-separated identifiers; pre-release numbers may not have leading zeros.
bool valid_identifiers(std::string_view text, bool pre_release) {
    if (text.empty()) return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        const std::string_view id = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // Catches doubled, leading and trailing dots; after "rc." the search starts at the end of
        // the text and yields an empty identifier.
        if (id.empty()) return false;
        bool numeric = true;
        for (char c : id) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
            if (!std::isdigit(static_cast<unsigned char>(c))) numeric = false;
        }
        if (pre_release && numeric && id.size() > 1 && id[0] == '0') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    SemVer version;
    // The plus sign goes before the dash because build identifiers may hold dashes: in "1.0.0+a-b"
    // the dash belongs to the build.
    if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        version.build = std::string(text.substr(plus + 1));
        if (!valid_identifiers(version.build, false)) return std::nullopt;
        text = text.substr(0, plus);
    }
    if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        if (!valid_identifiers(version.pre_release, true)) return std::nullopt;
        text = text.substr(0, dash);
    }
    const std::size_t dot1 = text.find('.');
    const std::size_t dot2 = dot1 == std::string_view::npos ? dot1 : text.find('.', dot1 + 1);
    if (dot2 == std::string_view::npos) return std::nullopt;
    if (!parse_number(text.substr(0, dot1), version.major) ||
        !parse_number(text.substr(dot1 + 1, dot2 - dot1 - 1), version.minor) ||
        !parse_number(text.substr(dot2 + 1), version.patch)) {
        return std::nullopt;
    }
    return version;
}

}  // namespace ostrelo::manifest
