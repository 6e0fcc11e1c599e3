"""The style catalogue and its token."""

ROWS = [
    ("GET", "/api/civitai/search?q=&cursor=&sort=Most+Downloaded&nsfw=false", None, 200,
     ["results[0].id", "results[0].name", "results[0].creator", "results[0].downloads", "results[0].rating",
      "results[0].size_mb", "results[0].base_model", "results[0].thumbnail_url", "results[0].nsfw",
      "results[0].installed", "results[0].trigger_words", "results[0].download_url", "results[0].civitai_url",
      "results[0].sample_images[0].url", "results[0].description", "results[0].tags", "totalCount", "hasMore",
      "nextCursor"]),
    ("POST", "/api/civitai/download", {"download_url": "https://civitai.com/api/download/models/1", "name": "Ink Comic",
                                       "trigger_words": ["ink"], "strength": 1, "civitai_id": 400137,
                                       "civitai_url": "https://civitai.com/models/400137", "base_model": "ZImageTurbo",
                                       "thumbnail_url": "", "sample_images": [], "description": ""}, 200, []),
    ("GET", "/api/civitai/installed", None, 200, ["items[0].key", "items[0].name", "items[0].civitai_id",
                                                   "items[0].strength", "items[0].size_mb", "items[0].trigger_words"]),
    ("PATCH", "/api/civitai/installed/{installed_key}/name", {"name": "My ink"}, 200, []),
    ("PATCH", "/api/civitai/installed/{installed_key}/strength", {"strength": 0.7}, 200, []),
    ("GET", "/api/civitai/installed/{installed_key}/preview", None, 200, []),
    ("DELETE", "/api/civitai/installed/{spare_installed_key}", None, 200, []),
    ("GET", "/api/civitai/thumbnails/400100-0.png", None, 200, []),
    ("GET", "/api/civitai/token", None, 200, ["has_token"]),
    ("POST", "/api/civitai/token", {"token": "secret-token-value"}, 200, []),
]
