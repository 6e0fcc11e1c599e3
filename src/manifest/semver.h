// Semantic versions (semver.org 2.0.0) as the settings hold the application's version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrelo::manifest {

struct SemVer {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::string pre_release;  // without the "-"
    std::string build;        // without the "+"
    bool operator==(const SemVer& other) const {
        return major == other.major && minor == other.minor && patch == other.patch &&
               pre_release == other.pre_release && build == other.build;
    }
};

// None unless `text` is a complete version: three numbers without leading zeros, then an
// optional "-pre.release" and an optional "+build" of [0-9A-Za-z-] identifiers.
std::optional<SemVer> parse_semver(std::string_view text);

}  // namespace ostrelo::manifest
