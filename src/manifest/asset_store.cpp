#include "manifest/asset_store.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace ostrelo::manifest {

std::optional<std::vector<unsigned char>> brotli_decode(const unsigned char* data, std::size_t size) {
    std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;
    // Room for the whole result up front: the decoder is several times slower when it has to
    // stop and wait for more output space (measured with bench/asset_bench.cpp). Text assets
    // shrink about four times, so eight times the stored size nearly always suffices.
    std::vector<unsigned char> out(std::max<std::size_t>(size * 8, 4096));
    std::size_t available_in = size;
    const std::uint8_t* next_in = data;
    std::size_t produced = 0;
    for (;;) {
        std::size_t available_out = out.size() - produced;
        std::uint8_t* next_out = out.data() + produced;
        const BrotliDecoderResult result =
            BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        produced = out.size() - available_out;
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (available_in != 0) return std::nullopt;  // bytes after the stream's end
                out.resize(produced);
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                out.resize(out.size() * 2);
                break;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
            case BROTLI_DECODER_RESULT_ERROR:
                return std::nullopt;
        }
    }
}

std::optional<std::vector<unsigned char>> EmbeddedAssetStore::find_asset(std::string_view key) const {
    if (m_row_count == 0 || m_index.bucket_count == 0) return std::nullopt;
    const AssetRow& row = m_rows[candidate_row(m_index, static_cast<std::uint32_t>(m_row_count), key)];
    if (row.path != key) return std::nullopt;  // one probe only
    return brotli_decode(row.data, row.size);
}

std::vector<AssetListing> EmbeddedAssetStore::list_assets() const {
    std::vector<AssetListing> out;
    out.reserve(m_row_count);
    for (std::size_t i = 0; i < m_row_count; ++i) out.push_back({m_rows[i].path, m_rows[i].data, m_rows[i].size});
    return out;
}

std::vector<std::string> EmbeddedAssetStore::script_hashes(std::string_view /*page*/) const {
    return std::vector<std::string>(m_hashes, m_hashes + m_hash_count);
}

}  // namespace ostrelo::manifest
