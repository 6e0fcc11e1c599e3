"""The video face swap: the face picture laid over the re-encoded source."""
from .. import kinds


def face_swap_video(app, params: dict, face_file):
    return kinds.video_transform(
        app,
        {**params, "mode": "video"},
        ["video_loading", ("video_stage1", 4), ("video_encoding", 1)],
        "null",
        overlay_image=face_file,
    )
