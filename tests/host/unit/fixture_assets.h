// The asset table generated at build time from tests/host/fixtures/site.
#pragma once

#include "manifest/asset_store.h"

namespace ostrelo::testing {
manifest::EmbeddedAssetStore fixture_asset_store();
}  // namespace ostrelo::testing
