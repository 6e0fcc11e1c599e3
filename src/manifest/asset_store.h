// The page's files compiled into the program: Brotli streams under their paths, found through
// a perfect-hash index without building any map at start-up.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "manifest/perfect_hash.h"

namespace ostrelo::manifest {

struct AssetRow {
    std::string_view path;      // "/" + path inside the built page, "/" separated
    const unsigned char* data;  // one Brotli stream; rows of identical files share it
    std::size_t size;           // stored bytes
    std::size_t served_size;    // bytes after decompression
};

struct AssetListing {
    std::string_view path;
    const unsigned char* data;
    std::size_t size;
    std::size_t served_size;
};

class EmbeddedAssetStore {
public:
    EmbeddedAssetStore() = default;
    // Rows in index order; `script_hashes` are "'sha256-<base64>'" texts, one per script file.
    EmbeddedAssetStore(const AssetRow* rows, std::size_t row_count, PerfectHashIndex index,
                       const std::string_view* script_hashes, std::size_t hash_count)
        : m_rows(rows), m_row_count(row_count), m_index(index), m_hashes(script_hashes), m_hash_count(hash_count) {}

    // The decompressed bytes of the row whose path is exactly `key`, in a new buffer of the
    // row's served size; none for an unknown key or a stream that does not decode to exactly
    // that size. Nothing is cached.
    std::optional<std::vector<unsigned char>> find_asset(std::string_view key) const;
    std::vector<AssetListing> list_assets() const;
    // The hashes a content-security policy for `page` would need: every script's, since no
    // page has hashes of its own.
    std::vector<std::string> script_hashes(std::string_view page) const;
    std::size_t size() const { return m_row_count; }
    const PerfectHashIndex& index() const { return m_index; }

private:
    const AssetRow* m_rows = nullptr;
    std::size_t m_row_count = 0;
    PerfectHashIndex m_index;
    const std::string_view* m_hashes = nullptr;
    std::size_t m_hash_count = 0;
};

// Decodes one complete Brotli stream of `decoded_size` bytes into one buffer of that size; none
// when it is damaged, truncated, followed by more bytes or of another length.
std::optional<std::vector<unsigned char>> brotli_decode(const unsigned char* data, std::size_t size,
                                                        std::size_t decoded_size);

// The table generated from the built page at build time.
EmbeddedAssetStore embedded_asset_store();

}  // namespace ostrelo::manifest
