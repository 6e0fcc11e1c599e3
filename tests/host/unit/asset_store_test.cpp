// Lookup, decoding and serving of the embedded assets, on the small fixture table and on the
// real table of the built page.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "fixture_assets.h"
#include "manifest/asset_store.h"
#include "temp_dir.h"
#include "window/asset_protocol.h"

#ifndef OSTRELO_FIXTURE_SITE
#error "OSTRELO_FIXTURE_SITE must name the fixture folder"
#endif

namespace ostrelo {
namespace {

using manifest::AssetRow;
using manifest::EmbeddedAssetStore;
using testing::fixture_asset_store;

// Built from the iterator range, so zero bytes in a font or image are kept and compared too.
std::string text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// `relative` has no leading slash, unlike the keys of the store. The folder is read while the test
// runs.
std::string fixture_file(const std::string& relative) {
    return testing::read_file(std::string(OSTRELO_FIXTURE_SITE) + "/" + relative);
}

TEST(FindAsset, EveryFileOfTheFolderDecodesToItsBytes) {
    const EmbeddedAssetStore store = fixture_asset_store();
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(OSTRELO_FIXTURE_SITE)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // Written with forward slashes, as the keys are: the file assets/app.js is looked up as
        // "/assets/app.js".
        const std::string relative = std::filesystem::relative(entry.path(), OSTRELO_FIXTURE_SITE).generic_string();
        const std::optional<std::vector<unsigned char>> bytes = store.find_asset("/" + relative);
        ASSERT_TRUE(bytes.has_value()) << relative;
        EXPECT_EQ(text(*bytes), fixture_file(relative)) << relative;
    }
    // The loop shows that each file has a row; the equal count then leaves no room for a row
    // without a file.
    EXPECT_EQ(store.size(), files);
}

TEST(FindAsset, KeyMustMatchExactly) {
    const EmbeddedAssetStore store = fixture_asset_store();
    // A hit first, so that the misses below come from the changed key and not from an absent row.
    ASSERT_TRUE(store.find_asset("/assets/app.js"));
    // Wrong last letter, wrong letter inside, missing, trailing and doubled slash, and other case.
    // "" and "/" miss as well: the step from "/" to the index page belongs to
    // answer_asset_request, not to the lookup.
    for (const char* near_miss : {"/assets/app.jz", "/assets/bpp.js", "assets/app.js", "/assets/app.js/",
                                  "/ASSETS/app.js", "/assets//app.js", "", "/"}) {
        EXPECT_FALSE(store.find_asset(near_miss)) << near_miss;
    }
}

TEST(FindAsset, IdenticalFilesShareOneStoredCopy) {
    const EmbeddedAssetStore store = fixture_asset_store();
    std::map<std::string_view, const unsigned char*> data;
    for (const manifest::AssetListing& row : store.list_assets()) data[row.path] = row.data;
    // Compares addresses, not contents: both rows must point at the same stored bytes. The next
    // check shows that different files do not share an address.
    EXPECT_EQ(data.at("/fonts/Regular.woff2"), data.at("/fonts/Medium.woff2"));
    EXPECT_NE(data.at("/assets/app.js"), data.at("/assets/lang.js"));
}

TEST(FindAsset, ScriptHashesCoverEveryScript) {
    const std::vector<std::string> hashes = fixture_asset_store().script_hashes("/index.html");
    ASSERT_EQ(hashes.size(), 2u);  // app.js and lang.js
    for (const std::string& hash : hashes) {
        // 8 characters of "'sha256-", 44 of base64 for the 32-byte digest and the closing quote: 8
        // + 44 + 1 = 53.
        EXPECT_EQ(hash.size(), 53u) << hash;
        EXPECT_EQ(hash.rfind("'sha256-", 0), 0u) << hash;
        EXPECT_EQ(hash.back(), '\'');
    }
}

// A copy of the fixture table whose row for `path` holds `damage(original bytes)` and claims
// `served_change` more served bytes.
class DamagedTable {
public:
    // A `path` that matches no row leaves the whole table intact, so a test needs an expectation
    // that fails in that case.
    DamagedTable(const std::string& path, std::vector<unsigned char> (*damage)(std::vector<unsigned char>),
                 long served_change = 0) {
        const EmbeddedAssetStore store = fixture_asset_store();
        for (const manifest::AssetListing& row : store.list_assets()) {
            // Undamaged rows keep pointing at the fixture's own bytes; only the damaged one moves
            // to m_bad.
            m_rows.push_back(AssetRow{row.path, row.data, row.size, row.served_size});
            if (row.path == path) {
                m_bad = damage(std::vector<unsigned char>(row.data, row.data + row.size));
                m_rows.back().data = m_bad.data();
                m_rows.back().size = m_bad.size();
                m_rows.back().served_size = row.served_size + served_change;
            }
        }
        // Made after the loop because it is handed a pointer to the rows, which a further
        // push_back could move. Paths and their order are those of the original table, so its
        // index still fits.
        m_store = EmbeddedAssetStore(m_rows.data(), m_rows.size(), store.index(), nullptr, 0);
    }
    const EmbeddedAssetStore& store() const { return m_store; }

private:
    // m_rows and m_bad hold the memory behind the pointers given to m_store, so they are declared
    // before it and are destroyed after it.
    std::vector<AssetRow> m_rows;
    std::vector<unsigned char> m_bad;
    EmbeddedAssetStore m_store;
};

std::vector<unsigned char> truncate_half(std::vector<unsigned char> bytes) {
    // The stream breaks off early: 101 stored bytes become 50.
    bytes.resize(bytes.size() / 2);
    return bytes;
}
std::vector<unsigned char> scramble_middle(std::vector<unsigned char> bytes) {
    // Changes the middle half and keeps the length: of 100 bytes, those at 25 to 74. XOR with a
    // value other than zero alters each byte it touches.
    for (std::size_t i = bytes.size() / 4; i < bytes.size() * 3 / 4; ++i) bytes[i] ^= 0xA5;
    return bytes;
}
std::vector<unsigned char> trailing_garbage(std::vector<unsigned char> bytes) {
    // The stream itself stays whole; only the two bytes after its end must make the row fail.
    bytes.push_back(0x00);
    bytes.push_back(0x17);
    return bytes;
}

// Leaves the bytes alone, so that the claimed served size is the one thing a test changes.
std::vector<unsigned char> intact(std::vector<unsigned char> bytes) { return bytes; }

TEST(FindAsset, DamagedRowIsNotFound) {
    for (auto damage : {truncate_half, scramble_middle, trailing_garbage}) {
        DamagedTable table("/about.html", damage);
        EXPECT_FALSE(table.store().find_asset("/about.html"));
        EXPECT_TRUE(table.store().find_asset("/index.html"));  // the other rows are intact
    }
}

// A row whose stream decodes to more or fewer bytes than it says does not hold its file.
TEST(FindAsset, RowOfAnotherServedSizeIsNotFound) {
    for (long change : {-1L, 1L}) {
        DamagedTable table("/about.html", intact, change);
        EXPECT_FALSE(table.store().find_asset("/about.html")) << change;
    }
    // The control case: the same rebuilt table with the true size is found, so the misses above
    // are due to the size alone.
    EXPECT_TRUE(DamagedTable("/about.html", intact).store().find_asset("/about.html"));
}

// The buffer is made once, at the size the request is served with: no larger guess cut back
// afterwards, no doubling on the way.
TEST(FindAsset, AllocatesTheServedSizeOnce) {
    for (const EmbeddedAssetStore& store : {fixture_asset_store(), manifest::embedded_asset_store()}) {
        for (const manifest::AssetListing& row : store.list_assets()) {
            const std::optional<std::vector<unsigned char>> bytes = store.find_asset(row.path);
            ASSERT_TRUE(bytes.has_value()) << row.path;
            EXPECT_EQ(bytes->size(), row.served_size) << row.path;
            // Cutting a vector back with resize leaves its capacity as it was, so a buffer first
            // made too large shows here though its size is right.
            EXPECT_EQ(bytes->capacity(), row.served_size) << row.path;
        }
    }
}

TEST(AssetRequest, DamagedRowFallsBackToTheIndexPage) {
    DamagedTable table("/about.html", truncate_half);
    // The request names an existing file, but its row does not decode, so it is treated like an
    // unknown route and gets status 200.
    const window::AssetAnswer answer = window::answer_asset_request(table.store(), "/about.html");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(text(answer.body), fixture_file("index.html"));
}

TEST(AssetRequest, NothingFoundAnswers500WithTheErrorText) {
    // Two failures are needed to get here: "/gallery" has no row of its own, and the index page it
    // would fall back to is damaged.
    DamagedTable table("/index.html", truncate_half);
    const window::AssetAnswer answer = window::answer_asset_request(table.store(), "/gallery");
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.content_type, "text/plain");
    EXPECT_NE(text(answer.body).find("gallery"), std::string::npos);
}

// `name` becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. `served_file` is relative to the fixture folder.
struct RequestCase {
    const char* name;
    const char* request;
    const char* served_file;
    const char* content_type;
};

// Found by GoogleTest through the namespace of RequestCase; without it a failure would print the
// struct's raw bytes.
void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class AssetRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(AssetRequest, ServesTheRightFileAndType) {
    const RequestCase& c = GetParam();
    // For "/assets/%61pp.js" the escape %61 is 'a', so the answer must be assets/app.js as
    // text/javascript.
    const window::AssetAnswer answer = window::answer_asset_request(fixture_asset_store(), c.request);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(text(answer.body), fixture_file(c.served_file));
    EXPECT_EQ(answer.content_type, c.content_type);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Fixture, AssetRequest,
    ::testing::Values(RequestCase{"root", "/", "index.html", "text/html"},
                      RequestCase{"empty", "", "index.html", "text/html"},
                      RequestCase{"style_sheet", "/assets/style.css", "assets/style.css", "text/css"},
                      RequestCase{"script", "/assets/app.js", "assets/app.js", "text/javascript"},
                      RequestCase{"unknown_route", "/gallery", "index.html", "text/html"},
                      RequestCase{"html_suffix", "/about", "about.html", "text/html"},
                      RequestCase{"folder_index", "/docs/", "docs/index.html", "text/html"},
                      RequestCase{"percent_escapes", "/assets/%61pp.js", "assets/app.js", "text/javascript"},
                      RequestCase{"font_by_signature", "/fonts/Medium.woff2", "fonts/Medium.woff2", "application/font-woff"},
                      RequestCase{"png_by_signature", "/mark.png", "mark.png", "image/png"},
                      RequestCase{"json_extension", "/data.json", "data.json", "application/json"},
                      // The type follows the requested path, even when the index page answers.
                      RequestCase{"missing_script_gets_index", "/assets/gone.js", "index.html", "text/javascript"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ContentType, SignaturesWinOverTheExtension) {
    // The eight signature bytes of a PNG and two more; they outweigh the .css of the name.
    const std::vector<unsigned char> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0};
    EXPECT_EQ(window::content_type_for(png, "picture.css"), "image/png");
    const std::vector<unsigned char> plain{'h', 'i'};
    EXPECT_EQ(window::content_type_for(plain, "x"), "text/html");
    // The dot is in the folder's name, so the last part, "c", has no extension and gets the same
    // default as "x".
    EXPECT_EQ(window::content_type_for(plain, "a.b/c"), "text/html");
    EXPECT_EQ(window::content_type_for(plain, "readme.unknown"), "text/html");
}

TEST(PercentDecode, KeepsBadEscapes) {
    // %41 becomes 'A'; %zz has no hex digits and %4 ends one digit short, so both stay as written.
    EXPECT_EQ(window::percent_decode("%41%zz%4"), "A%zz%4");
    EXPECT_EQ(window::percent_decode("a%20b"), "a b");
}

// The real table of the built page: every row is reachable and decodes, and the start page is there.
TEST(EmbeddedPage, EveryRowOfTheRealTableIsFoundAndDecodes) {
    const EmbeddedAssetStore store = manifest::embedded_asset_store();
    // Without this an empty table would skip the loop and leave the rows unchecked.
    ASSERT_GT(store.size(), 0u) << "the build embedded no page";
    for (const manifest::AssetListing& row : store.list_assets()) {
        const std::optional<std::vector<unsigned char>> bytes = store.find_asset(row.path);
        ASSERT_TRUE(bytes.has_value()) << row.path;
        EXPECT_GE(bytes->size(), row.size / 2) << row.path;  // decoded, not the stored stream
    }
    const window::AssetAnswer index = window::answer_asset_request(store, "/");
    EXPECT_EQ(index.content_type, "text/html");
    EXPECT_NE(text(index.body).find("<title>Ostrelo</title>"), std::string::npos);
}

}  // namespace
}  // namespace ostrelo
