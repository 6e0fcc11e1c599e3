/*
 * Assembles the application context from compiled-in defaults and the caller's asset store,
 * returning an error before the other fields are filled when the version is malformed.
 */
#include "manifest/settings.h"

namespace ostrelo::manifest {

Result<AppContext> build_app_context(EmbeddedAssetStore assets) {
    AppContext context;
    const std::optional<SemVer> version = parse_semver(context.settings.version);
    if (!version) return Error{0, "the version \"" + context.settings.version + "\" is not a semantic version"};
    context.package = PackageInfo{"Ostrelo", *version, "", "", "ostrelo"};
    context.icon = default_window_icon();
    // The context borrows this table and does not own it.
    context.grants = &capability_grants();
    context.assets = assets;
    return context;
}

}  // namespace ostrelo::manifest
