"""The model inventory and downloads."""

ROWS = [
    (
        "GET",
        "/api/models/status",
        None,
        200,
        [
            "models[0].key",
            "models[0].display_name",
            "models[0].tier",
            "models[0].installed",
            "models[0].size_mb",
            "tiers.starter.installed",
            "tiers.starter.total",
            "tiers.starter.installed_mb",
            "tiers.starter.total_mb",
            "downloading",
        ],
    ),
    ("POST", "/api/models/download", {"key": "lora_ink"}, 200, []),
]
