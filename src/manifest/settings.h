// The application's compiled-in settings and the context the window framework is built from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "manifest/asset_store.h"
#include "manifest/grants.h"
#include "manifest/semver.h"

namespace ostrelo::manifest {

struct Rgba {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    bool operator==(const Rgba& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
};

// The window "main". Fields not listed keep the framework's defaults (resizable, decorated,
// visible, focused, closable, not fullscreen, not always on top...).
struct WindowConfig {
    std::string label = "main";
    std::string url = "index.html";  // inside the embedded store
    std::string title = "Ostrelo";
    int width = 1600, height = 1000;
    int min_width = 1280, min_height = 800;
    bool center = true;
    bool resizable = true;
    bool decorations = true;
    bool visible = true;
    bool focus = true;
    bool fullscreen = false;
    bool maximized = false;
    bool zoom_hotkeys_enabled = false;
    Rgba background_color{15, 15, 15, 255};
};

struct AppSettings {
    std::string product_name = "Ostrelo";
    std::string version = "0.6.1";
    std::string identifier = "com.ostrelo.studio";
    std::vector<WindowConfig> windows{WindowConfig{}};
    std::optional<std::string> content_security_policy;  // none
    bool global_bridge_object = false;                   // pages get no bridge object of ours
    nlohmann::json plugins = {{"shell", {{"open", true}}}};
    std::vector<std::string> bundle_icons{"icons/32x32.png", "icons/128x128.png", "icons/icon.ico"};
    std::string frontend_dist = "../frontend/dist";
    std::string dev_url = "http://localhost:5173";
};

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string internal_name;
};

struct WindowIcon {
    int width = 0, height = 0;
    const unsigned char* rgba = nullptr;  // 8-bit RGBA rows, top first
    std::size_t size = 0;
};

struct AppContext {
    AppSettings settings;
    PackageInfo package;
    WindowIcon icon;
    const GrantTable* grants = nullptr;
    EmbeddedAssetStore assets;
};

// The 32x32 icon decoded at build time.
WindowIcon default_window_icon();

// The whole context; fails only if the constant version text does not parse.
Result<AppContext> build_app_context(EmbeddedAssetStore assets);

}  // namespace ostrelo::manifest
