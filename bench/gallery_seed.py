"""Fills a pelmar data folder with N finished outputs of mixed types, as the server keeps them
(the file and its record under outputs/.meta), so a benchmark starts with a large gallery."""
import json
import struct
import subprocess
import sys
import zlib
from pathlib import Path


def png(width: int, height: int, rgb) -> bytes:
    row = b"\x00" + bytes(rgb) * width
    raw = zlib.compress(row * height)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        + chunk(b"IDAT", raw)
        + chunk(b"IEND", b"")
    )


def wav(seconds: float = 0.5, rate: int = 8000) -> bytes:
    frames = b"\x00\x00" * int(seconds * rate)
    return (
        b"RIFF"
        + struct.pack("<I", 36 + len(frames))
        + b"WAVEfmt "
        + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
        + b"data"
        + struct.pack("<I", len(frames))
        + frames
    )


def mp4(path: Path) -> None:
    subprocess.run(
        [
            "ffmpeg",
            "-v",
            "error",
            "-y",
            "-f",
            "lavfi",
            "-i",
            "testsrc=size=160x90:rate=10:duration=1",
            "-pix_fmt",
            "yuv420p",
            "-c:v",
            "libx264",
            "-movflags",
            "+faststart",
            str(path),
        ],
        check=True,
    )


def seed(data_dir: Path, count: int) -> None:
    out = data_dir / "outputs"
    meta = out / ".meta"
    meta.mkdir(parents=True, exist_ok=True)
    video = out / ".seed-video.mp4"
    mp4(video)
    video_bytes = video.read_bytes()
    video.unlink()
    kinds = [
        ("image", "png", "image"),
        ("image", "png", "image"),
        ("video", "mp4", "video"),
        ("audio", "wav", "harnoval"),
    ]
    models = ["z-image", "klein-9b", "ltx-video-2.3"]
    for i in range(count):
        kind, ext, mode = kinds[i % len(kinds)]
        name = f"seed_{i:05d}.{ext}"
        data = (
            png(64, 64, (i * 37 % 256, i * 91 % 256, 160))
            if kind == "image"
            else video_bytes
            if kind == "video"
            else wav()
        )
        (out / name).write_bytes(data)
        record = {
            "filename": name,
            "type": kind,
            "mode": mode,
            "submode": None,
            "model": models[i % 3],
            "style": f"style_{i % 7}",
            "prompt": f"seeded output {i}",
            "enhanced_prompt": "",
            "aspect_ratio": "1:1",
            "camera_angle": None,
            "character_ids": [],
            "lyrics": None,
            "log_file": None,
            "created": 1_700_000_000 + i,
        }
        (meta / f"{name}.json").write_text(json.dumps(record))


if __name__ == "__main__":
    seed(Path(sys.argv[1]), int(sys.argv[2]))
