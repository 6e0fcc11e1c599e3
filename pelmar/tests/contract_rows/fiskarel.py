"""The timeline editor: projects, media, imports and the render."""
from .placeholders import UPLOAD

PROJECT = ["id", "name", "updated_at", "data"]
MEDIA_ITEM = ["path", "name", "type", "duration", "width", "height"]
MANIFEST = {
    "v1": {"clips": [{"source": "{editor_video}", "in_point": 0, "out_point": 0.5, "duration": 0.5, "speed": 1,
                      "lut": None}], "transitions": []},
    "v2": {"overlays": []},
    "audio": {},
    "ducking_settings": {"target_db": -18, "attack_ms": 200, "release_ms": 500},
    "output": {"codec": "libx264", "crf": 28, "preset": "ultrafast", "width": 160, "height": 120, "fps": 24},
}

ROWS = [
    ("GET", "/api/fiskarel/projects", None, 200, ["projects[0].id", "projects[0].name", "projects[0].updated_at",
                                                   "projects[0].data"]),
    ("POST", "/api/fiskarel/projects", {"name": "Untitled", "data": None}, 200, PROJECT),
    ("GET", "/api/fiskarel/projects/{editor_project}", None, 200, PROJECT),
    ("PUT", "/api/fiskarel/projects/{editor_project}", {"data": {"tracks": [], "clips": []}}, 200, []),
    ("DELETE", "/api/fiskarel/projects/{spare_editor_project}", None, 200, []),
    ("GET", "/api/fiskarel/media", None, 200, [f"media[0].{f}" for f in MEDIA_ITEM]),
    ("POST", "/api/fiskarel/import", {"path": "{video_path}"}, 200, MEDIA_ITEM),
    ("POST", "/api/fiskarel/import-media", UPLOAD("mp4"), 200, [f"media[0].{f}" for f in MEDIA_ITEM]),
    ("POST", "/api/fiskarel/export", {"manifest": MANIFEST, "output_path": "contract.mp4"}, 200,
     ["job_id", "status", "progress"]),
    ("GET", "/api/fiskarel/export/{editor_export}", None, 200, ["progress", "status", "error"]),
    # Cancelling a running render: test_fiskarel.
    ("POST", "/api/fiskarel/export/exp_0000000000000000/cancel", "no body", 404, []),
]
