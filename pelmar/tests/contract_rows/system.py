"""Readiness, graphics memory, component checks, settings, the folder chooser, outside addresses and model unloads."""

ROWS = [
    ("GET", "/api/app-status", None, 200, ["ready", "records_lost"]),
    ("POST", "/api/app-status/records-lost/shown", "no body", 200, []),
    ("GET", "/api/gpu-status", None, 200, ["temp_c", "vram_used_gb", "vram_total_gb"]),
    (
        "GET",
        "/api/system/check-deps",
        None,
        200,
        ["checks[0].name", "checks[0].version", "checks[0].status", "checks[0].detail"],
    ),
    ("POST", "/api/vram/flush", "no body", 200, ["before_gb", "after_gb"]),
    ("GET", "/api/settings", None, 200, ["output_dir"]),
    ("POST", "/api/settings", {"output_dir": "{output_dir}"}, 200, []),
    ("GET", "/api/settings/pick-folder", None, 200, ["path"]),
    ("POST", "/api/open-external", {"url": "https://example.org/help"}, 200, []),
    ("POST", "/api/brisquel/unload", {}, 200, []),
    ("POST", "/api/brisquel/smart-select/unload", {}, 200, []),
    ("POST", "/api/harnoval/unload", {}, 200, []),
    ("POST", "/api/quimbel/unload", {}, 200, []),
    ("POST", "/api/rtx-sr/unload", {}, 200, []),
    ("POST", "/api/rife/unload", {}, 200, []),
]
