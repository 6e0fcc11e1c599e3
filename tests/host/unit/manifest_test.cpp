// The application settings, the context and the version parser.
#include <gtest/gtest.h>

#include "manifest/settings.h"

namespace ostrelo::manifest {
namespace {

TEST(AppContext, CarriesTheSettingsOfTheMainWindow) {
    // An empty asset store is enough, as the settings and package data checked here don't come
    // from the assets.
    Result<AppContext> context = build_app_context(EmbeddedAssetStore());
    ASSERT_TRUE(context);
    // Refers into the context, which therefore has to live as long as s is used.
    const AppSettings& s = context.value().settings;
    EXPECT_EQ(s.product_name, "Ostrelo");
    EXPECT_EQ(s.identifier, "com.ostrelo.studio");
    // No policy is set at all, which is not the same as an empty one.
    EXPECT_FALSE(s.content_security_policy.has_value());
    EXPECT_FALSE(s.global_bridge_object);
    // Compares the whole JSON value, so a further plugin or option would fail here too. The nested
    // braces build {"shell":{"open":true}}.
    EXPECT_EQ(s.plugins, nlohmann::json({{"shell", {{"open", true}}}}));
    ASSERT_EQ(s.windows.size(), 1u);
    const WindowConfig& w = s.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.title, "Ostrelo");
    EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(1600, 1000));
    EXPECT_EQ(std::make_pair(w.min_width, w.min_height), std::make_pair(1280, 800));
    EXPECT_TRUE(w.center);
    EXPECT_EQ(w.background_color, (Rgba{15, 15, 15, 255}));

    const PackageInfo& p = context.value().package;
    EXPECT_EQ(p.name, "Ostrelo");
    EXPECT_EQ(p.version, (SemVer{0, 6, 1, "", ""}));
    EXPECT_EQ(p.internal_name, "ostrelo");
    // Compares addresses: the context points at the shared grant table and holds no copy, and
    // capability_grants must return the same object each time.
    EXPECT_EQ(context.value().grants, &capability_grants());
}

TEST(AppContext, WindowIconIs32By32Rgba) {
    const WindowIcon icon = default_window_icon();
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    // 32 rows of 32 pixels with 4 bytes each make 4096.
    EXPECT_EQ(icon.size, 4096u);
    // The corners are transparent and the centre of the mark is the dark ground.
    EXPECT_EQ(icon.rgba[3], 0);
    // Row 16, column 16 is pixel 528, which starts at byte 2112. Its offset 3 is the alpha value
    // and offset 0 is red.
    const unsigned char* centre = icon.rgba + (16 * 32 + 16) * 4;
    EXPECT_EQ(centre[3], 255);
    EXPECT_LT(centre[0], 40);
}

struct VersionCase {
    const char* text;
    // Empty when the text must be rejected.
    std::optional<SemVer> version;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.text; }

class SemVerParse : public ::testing::TestWithParam<VersionCase> {};

// Leading zeros are refused in the three numbers and in a numeric pre-release part, as in
// "1.0.0-01", but allowed in build data, as in "1.0.0+001". Only the first hyphen splits, so
// "alpha-beta" stays whole. The 20-digit number doesn't fit in 64 bits and must be refused, not
// wrapped.
TEST_P(SemVerParse, AcceptsOnlyCompleteVersions) {
    EXPECT_EQ(parse_semver(GetParam().text), GetParam().version) << GetParam().text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SemVerParse,
                         ::testing::Values(VersionCase{"0.6.1", SemVer{0, 6, 1, "", ""}},
                                           VersionCase{"10.20.30", SemVer{10, 20, 30, "", ""}},
                                           VersionCase{"1.0.0-rc.1+build.5", SemVer{1, 0, 0, "rc.1", "build.5"}},
                                           VersionCase{"1.0.0-alpha-beta", SemVer{1, 0, 0, "alpha-beta", ""}},
                                           VersionCase{"1.0.0+001", SemVer{1, 0, 0, "", "001"}},
                                           VersionCase{"0.6", std::nullopt},
                                           VersionCase{"0.6.1.0", std::nullopt},
                                           VersionCase{"01.6.1", std::nullopt},
                                           VersionCase{"1.0.0-01", std::nullopt},
                                           VersionCase{"1.0.0-", std::nullopt},
                                           VersionCase{"1.0.0-a..b", std::nullopt},
                                           VersionCase{"v1.0.0", std::nullopt},
                                           VersionCase{"99999999999999999999.0.0", std::nullopt}));
// clang-format on

}  // namespace
}  // namespace ostrelo::manifest
