"""Small pictures of media files: a frame of a video or picture, the waveform of a sound."""
from pathlib import Path

from . import ffmpeg

WIDTH = 320


def thumbnail(source: Path, kind: str, out: Path) -> None:
    """Writes the thumbnail of `source` to `out` (a .jpg for pictures and videos, a .png for
    sounds), WIDTH pixels wide."""
    if kind == "audio":
        ffmpeg.run_ffmpeg(
            [
                "-i",
                str(source),
                "-filter_complex",
                f"showwavespic=s={WIDTH}x{WIDTH * 9 // 16}:" "colors=0x6fd49a",
                "-frames:v",
                "1",
                "-c:v",
                "png",
                "-f",
                "image2",
                str(out),
            ]
        )
    else:
        ffmpeg.run_ffmpeg(
            [
                "-i",
                str(source),
                "-frames:v",
                "1",
                "-vf",
                f"scale={WIDTH}:-2",
                "-c:v",
                "mjpeg",
                "-q:v",
                "4",
                "-f",
                "image2",
                str(out),
            ]
        )
