"""Outputs, their files and logs, uploads and video facts."""
from .placeholders import UPLOAD

ROWS = [
    (
        "GET",
        "/api/outputs",
        None,
        200,
        ["outputs[0].filename", "outputs[0].type", "outputs[0].mode", "outputs[0].prompt", "outputs[0].log_file"],
    ),
    ("DELETE", "/api/outputs/{spare_output}", None, 200, []),
    ("GET", "/api/outputs/{output}", None, 200, []),
    ("GET", "/api/outputs/{image}", None, 200, []),
    ("GET", "/api/outputs/logs/{output_log}", None, 200, []),
    ("GET", "/api/video-info?path={video_path}", None, 200, ["duration"]),
    ("POST", "/api/upload/image", UPLOAD("png"), 200, ["upload_id", "path", "filename", "original_name"]),
    ("POST", "/api/upload/video", UPLOAD("mp4"), 200, ["path", "filename", "original_name"]),
    ("POST", "/api/upload/audio", UPLOAD("wav"), 200, ["upload_id", "original_name"]),
]
