"""The timeline editor: projects, media, imports, the workspace's generations and the render."""
from .placeholders import UPLOAD

PROJECT = ["id", "name", "updated_at", "data"]
MEDIA_ITEM = ["path", "name", "type", "duration", "width", "height", "has_audio"]
CLIP = {"source": "{editor_video}", "in_point": 0, "out_point": 0.5, "duration": 0.5, "speed": 1, "lut": None}
LOOK = {
    "reversed": False,
    "flip_h": False,
    "flip_v": False,
    "color_correction": {"brightness": 10},
    "opacity": 50,
    "fade_in": 0.1,
    "fade_out": 0.1,
}
SOUND = {
    "source": "{editor_video}",
    "in_point": 0,
    "out_point": 0.5,
    "speed": 1,
    "volume": 1,
    "muted": False,
    "fade_in": 0.1,
    "fade_out": 0.1,
}
TITLE_STYLE = {
    "font": "sans",
    "bold": True,
    "italic": False,
    "font_size": 64,
    "color": "#FFFFFF",
    "position_x": 50,
    "position_y": 50,
    "opacity": 100,
    "align": "center",
    "line_height": 1.2,
    "letter_spacing": 0,
    "max_width": 80,
    "padding": 12,
    "border_radius": 6,
    "background_color": "#000000",
    "background_opacity": 70,
    "stroke_color": "#000000",
    "stroke_opacity": 100,
    "stroke_width": 2,
    "shadow_color": "#000000",
    "shadow_opacity": 50,
    "shadow_blur": 4,
}
MANIFEST = {
    "v1": {
        "clips": [{**CLIP, "start": 0, **LOOK}, {**CLIP, "start": 0.5, "lut": "warm_sunset", **LOOK}],
        "transitions": [{"type": "fade", "duration": 0.25, "luma_matte_path": None, "from_clip": 0, "to_clip": 1}],
    },
    "v2": {
        "overlays": [
            {"rendered_png": "", "start": 0, "end": 0.5, "x": "(W-w)/2", "y": "(H-h)/2", "text": "Hi", **TITLE_STYLE}
        ],
        "clips": [{**CLIP, "start": 0.25, "layer": 0, **LOOK}],
    },
    "audio": {
        "a1": {"source": "{editor_video}", "volume": 1, "fade_in": 0, "fade_out": 0, "clips": [{**SOUND, "start": 0.5}]}
    },
    "ducking_settings": {"target_db": -18, "attack_ms": 200, "release_ms": 500},
    "output": {
        "codec": "libx264",
        "crf": 28,
        "preset": "ultrafast",
        "width": 160,
        "height": 120,
        "fps": 24,
        "audio": "include",
    },
    "subtitles": [{"start": 0, "end": 1, "text": "Hello"}],
    "subtitle_style": {
        "font": "sans",
        "align": "center",
        "font_size": 24,
        "color": "#FFFFFF",
        "v_position": 0.9,
        "background_color": "#000000",
        "background_opacity": 50,
        "outline_color": "#000000",
        "outline_opacity": 100,
        "outline_width": 2,
        "shadow_color": "#000000",
        "shadow_opacity": 60,
    },
}

SAVED_ASSET = {
    "id": "asset-1700000000000-1",
    "type": "image",
    "path": "",
    "url": "",
    "name": "Still",
    "duration": 0,
    "width": 64,
    "height": 48,
}

ROWS = [
    (
        "GET",
        "/api/fiskarel/projects",
        None,
        200,
        [
            "projects[0].id",
            "projects[0].name",
            "projects[0].updated_at",
            "projects[0].duration",
            "projects[0].clip_count",
        ],
    ),
    ("POST", "/api/fiskarel/projects", {"name": "Untitled", "data": None}, 200, PROJECT),
    ("GET", "/api/fiskarel/projects/{editor_project}", None, 200, PROJECT),
    # The saved asset is the one the retake row below asks a new take of.
    (
        "PUT",
        "/api/fiskarel/projects/{editor_project}",
        {"data": {"tracks": [], "clips": [], "assets": [SAVED_ASSET]}},
        200,
        [],
    ),
    ("DELETE", "/api/fiskarel/projects/{spare_editor_project}", None, 200, []),
    ("GET", "/api/fiskarel/media", None, 200, [f"media[0].{f}" for f in MEDIA_ITEM]),
    ("POST", "/api/fiskarel/import", {"path": "{video_path}"}, 200, MEDIA_ITEM),
    ("POST", "/api/fiskarel/import-media", UPLOAD("mp4"), 200, [*(f"media[0].{f}" for f in MEDIA_ITEM), "skipped"]),
    ("POST", "/api/fiskarel/gap-suggest", {"context": "", "before_clip_path": "{editor_video}"}, 200, ["prompt"]),
    (
        "POST",
        "/api/fiskarel/gap-generate",
        {"prompt": "harbour at dawn", "mode": "text-to-image", "duration": 1.5, "project_id": "{editor_project}"},
        200,
        MEDIA_ITEM,
    ),
    (
        "POST",
        "/api/fiskarel/retake",
        {"asset_id": SAVED_ASSET["id"], "prompt": "harbour at dusk", "project_id": "{editor_project}"},
        200,
        ["url", "path", "thumbnail"],
    ),
    (
        "POST",
        "/api/fiskarel/export",
        {"manifest": MANIFEST, "output_path": "contract.mp4"},
        200,
        ["job_id", "status", "progress"],
    ),
    ("GET", "/api/fiskarel/export/{editor_export}", None, 200, ["progress", "status", "error"]),
    # A sound-only export and a folder of frames: their names say which.
    (
        "POST",
        "/api/fiskarel/export",
        {"manifest": {**MANIFEST, "output": {**MANIFEST["output"], "audio": "only"}}, "output_path": "contract.wav"},
        200,
        ["job_id", "status"],
    ),
    (
        "POST",
        "/api/fiskarel/export",
        {"manifest": MANIFEST, "output_path": "contract_frames"},
        200,
        ["job_id", "status"],
    ),
    # Cancelling a running render: test_fiskarel.
    ("POST", "/api/fiskarel/export/exp_0000000000000000/cancel", "no body", 404, []),
]
