/*
 * Turns a request path into a status, a content type and a body by trying a short list of names in
 * the asset store. The path is trimmed and then decoded once, each candidate is rewritten as a
 * store key, and the first hit supplies the body. The type is judged from the bytes first and then
 * from the decoded path, not from the candidate that matched. The tables are constant, so nothing
 * is remembered between requests.
 */
#include "window/asset_protocol.h"

#include <cstring>

namespace ostrelo::window {
namespace {

struct Signature {
    std::size_t offset;
    // A mark that contains a NUL needs its length spelled out: built from the bare literal, the
    // view would stop at the NUL, and an empty mark matches every body.
    std::string_view bytes;
    std::string_view type;
};

// Checked in order; RIFF and ISO media containers are told apart by their second mark.
const Signature kSignatures[] = {
    {0, "\x89PNG\r\n\x1a\n", "image/png"},
    {0, "\xFF\xD8\xFF", "image/jpeg"},
    {0, "GIF87a", "image/gif"},
    {0, "GIF89a", "image/gif"},
    {8, "WEBP", "image/webp"},
    {8, "WAVE", "audio/wav"},
    {8, "AVI ", "video/x-msvideo"},
    {0, std::string_view("\x00\x00\x01\x00", 4), "image/x-icon"},
    {0, "wOFF", "application/font-woff"},
    {0, "wOF2", "application/font-woff"},
    {0, std::string_view("\x00\x01\x00\x00\x00", 5), "font/ttf"},
    {0, "OTTO", "font/otf"},
    {0, "ID3", "audio/mpeg"},
    {0, "OggS", "audio/ogg"},
    {0, "fLaC", "audio/flac"},
    {4, "ftyp", "video/mp4"},
    {0, "\x1A\x45\xDF\xA3", "video/webm"},
    {0, "PK\x03\x04", "application/zip"},
    {0, "\x1F\x8B\x08", "application/gzip"},
    {0, "%PDF-", "application/pdf"},
    {0, std::string_view("\0asm", 4), "application/wasm"},
};

struct Extension {
    std::string_view ext, type;
};

// These formats have no entry among the signatures, so the name decides. The comparison is exact:
// "JS" is not "js".
const Extension kExtensions[] = {
    {"js", "text/javascript"}, {"mjs", "text/javascript"}, {"css", "text/css"},
    {"html", "text/html"},     {"htm", "text/html"},       {"json", "application/json"},
    {"svg", "image/svg+xml"},  {"txt", "text/plain"},      {"webmanifest", "application/manifest+json"},
};

bool matches(const std::vector<unsigned char>& bytes, const Signature& signature) {
    // The size test comes first so that the comparison stays inside the body: "WEBP" at offset 8
    // needs at least 12 bytes.
    return bytes.size() >= signature.offset + signature.bytes.size() &&
           std::memcmp(bytes.data() + signature.offset, signature.bytes.data(), signature.bytes.size()) == 0;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "a/b" -> "/a/b"; empty components are dropped.
std::string to_key(std::string_view path) {
    std::string key;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        // Two slashes in a row give an empty range and add nothing, so "a//b/" becomes "/a/b".
        if (slash > start) key.append("/").append(path.substr(start, slash - start));
        start = slash + 1;
    }
    return key.empty() ? "/" : key;
}

}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a final "%4" is kept. Output is not scanned
        // again: "%2541" becomes "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string content_type_for(const std::vector<unsigned char>& bytes, std::string_view requested_path) {
    for (const Signature& signature : kSignatures) {
        if (matches(bytes, signature)) return std::string(signature.type);
    }
    const std::size_t dot = requested_path.rfind('.');
    if (dot != std::string_view::npos) {
        // A dot in a directory name counts too: "a.b/c" gives "b/c", which matches no entry.
        const std::string_view ext = requested_path.substr(dot + 1);
        for (const Extension& known : kExtensions) {
            if (known.ext == ext) return std::string(known.type);
        }
    }
    return "text/html";
}

AssetAnswer answer_asset_request(const manifest::EmbeddedAssetStore& store, std::string_view request_path) {
    std::string_view trimmed = request_path;
    if (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
    std::string path = percent_decode(trimmed);
    if (path.empty()) path = "index.html";
    else if (path[0] == '/') path.erase(0, 1);

    // "/gallery" looks up "/gallery", "/gallery.html", "/gallery/index.html" and "/index.html", so
    // the error below is reached only when the store lacks the start page as well.
    for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("index.html")}) {
        if (std::optional<std::vector<unsigned char>> bytes = store.find_asset(to_key(candidate))) {
            AssetAnswer answer;
            // The type has to be read before the next line moves the bytes away.
            answer.content_type = content_type_for(*bytes, path);
            answer.body = std::move(*bytes);
            return answer;
        }
    }
    const std::string message = "asset not found: " + path;
    return AssetAnswer{500, "text/plain", std::vector<unsigned char>(message.begin(), message.end())};
}

}  // namespace ostrelo::window
