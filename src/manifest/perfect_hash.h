// The keyed hash of the asset index. generate_asset_table.mjs computes the same function in
// JavaScript; the two must stay identical (the asset tests look up every generated path).
#pragma once

#include <cstdint>
#include <string_view>

namespace ostrelo::manifest {

// FNV-1a over the bytes, started from the seed, then the 64-bit finaliser of MurmurHash3 so
// that nearby seeds give unrelated values.
constexpr std::uint64_t keyed_hash(std::uint64_t seed, std::string_view key) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// Hash and displace: the key picks a bucket with the index key, the bucket's displacement is
// the seed that picks the row. The build chose displacements so that no two paths share a row.
struct PerfectHashIndex {
    std::uint64_t key = 0;
    const std::uint32_t* displacements = nullptr;
    std::uint32_t bucket_count = 0;
};

constexpr std::uint32_t candidate_row(const PerfectHashIndex& index, std::uint32_t row_count, std::string_view key) {
    const std::uint64_t bucket = keyed_hash(index.key, key) % index.bucket_count;
    return static_cast<std::uint32_t>(keyed_hash(index.displacements[bucket], key) % row_count);
}

}  // namespace ostrelo::manifest
