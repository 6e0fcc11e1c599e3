// How the window answers requests of the embedded page from the asset store.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "manifest/asset_store.h"

namespace ostrelo::window {

struct AssetAnswer {
    int status = 200;
    std::string content_type;
    std::vector<unsigned char> body;
};

// Answers a request path ("/", "/assets/x.js", "/gallery"): removes one trailing "/", decodes
// percent escapes, then tries the path, the path + ".html", the path + "/index.html" and
// finally "index.html". Nothing found: status 500, "text/plain", the error's text.
AssetAnswer answer_asset_request(const manifest::EmbeddedAssetStore& store, std::string_view request_path);

// The content type for `bytes` served for `requested_path`: a known binary signature first,
// else the extension after the path's last dot ("js", "css", "html"...), else "text/html".
std::string content_type_for(const std::vector<unsigned char>& bytes, std::string_view requested_path);

// "%41%zz" -> "A%zz": valid escapes decoded, anything else kept as written.
std::string percent_decode(std::string_view text);

}  // namespace ostrelo::window
