#include "manifest/asset_store.h"

#include <brotli/decode.h>

#include <memory>

namespace ostrelo::manifest {

std::optional<std::vector<unsigned char>> brotli_decode(const unsigned char* data, std::size_t size,
                                                        std::size_t decoded_size) {
    std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;
    // The whole result in one go: the decoder is several times slower when it has to stop and
    // wait for more output space (measured with bench/asset_bench.cpp), and the table knows
    // every file's size, so nothing is allocated beyond it.
    std::vector<unsigned char> out(decoded_size);
    std::size_t available_in = size;
    const std::uint8_t* next_in = data;
    std::size_t available_out = out.size();
    std::uint8_t* next_out = out.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // More output wanted, or less produced, than the row says: the row does not hold its file.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0 || available_out != 0) return std::nullopt;
    return out;
}

std::optional<std::vector<unsigned char>> EmbeddedAssetStore::find_asset(std::string_view key) const {
    if (m_row_count == 0 || m_index.bucket_count == 0) return std::nullopt;
    const AssetRow& row = m_rows[candidate_row(m_index, static_cast<std::uint32_t>(m_row_count), key)];
    if (row.path != key) return std::nullopt;  // one probe only
    return brotli_decode(row.data, row.size, row.served_size);
}

std::vector<AssetListing> EmbeddedAssetStore::list_assets() const {
    std::vector<AssetListing> out;
    out.reserve(m_row_count);
    for (std::size_t i = 0; i < m_row_count; ++i) {
        const AssetRow& row = m_rows[i];
        out.push_back({row.path, row.data, row.size, row.served_size});
    }
    return out;
}

std::vector<std::string> EmbeddedAssetStore::script_hashes(std::string_view /*page*/) const {
    return std::vector<std::string>(m_hashes, m_hashes + m_hash_count);
}

}  // namespace ostrelo::manifest
