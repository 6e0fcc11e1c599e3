// find_asset on the real embedded table: decode time of the largest asset and of the index page.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "manifest/asset_store.h"

namespace {

using ostrelo::manifest::AssetListing;
using ostrelo::manifest::EmbeddedAssetStore;

// Both benchmarks share this body. The path is chosen before the timed loop, so listing the table
// and sizing the assets do not count towards the result.
void decode(benchmark::State& state, bool largest) {
    const EmbeddedAssetStore store = ostrelo::manifest::embedded_asset_store();
    const std::vector<AssetListing> rows = store.list_assets();
    if (rows.empty()) {
        state.SkipWithError("the build embedded no page");
        return;
    }
    std::string path = "/index.html";
    if (largest) {
        // Largest by served size, which is what a request pays for.
        std::size_t best = 0;
        for (const AssetListing& row : rows) {
            const std::size_t served = store.find_asset(row.path)->size();
            // Strictly greater, so among assets of equal size the first in table order is kept.
            if (served > best) {
                best = served;
                path = std::string(row.path);
            }
        }
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The store caches nothing, so each iteration pays for the lookup, a new buffer and a full
        // decompression.
        auto decoded = store.find_asset(path);
        bytes = decoded->size();
        benchmark::DoNotOptimize(decoded->data());
    }
    state.SetLabel(path);
    // The same asset is decoded each time, so size times iterations is the total: 1000 iterations
    // of 2048 bytes report 2048000.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["served_bytes"] = static_cast<double>(bytes);
}

void BM_FindAssetLargest(benchmark::State& state) { decode(state, true); }
void BM_FindAssetIndexPage(benchmark::State& state) { decode(state, false); }

BENCHMARK(BM_FindAssetLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAssetIndexPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
