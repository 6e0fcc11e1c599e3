"""Hostile inputs: each is refused with a clear status and "detail", the server keeps
serving, the reason reaches the log, and nothing is written outside the data folder."""
import base64
import contextlib
import http.client
import io
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time
import tracemalloc
import unittest
import zlib
from pathlib import Path
from unittest import mock

from pelmar.catalog.catalogues import RESTYLE_STYLES, VOICE_PRESETS
from pelmar.media import ffmpeg
from pelmar.media.picture import picture_png
from pelmar.server import parse_args
from pelmar.web import handler as handler_module
from pelmar.web.policy import CLIENT_HEADER, CLIENT_VALUE
from pelmar.tests.support import (
    DEADLINE,
    FakeFfmpegCase,
    LiveServer,
    LiveServerCase,
    at_once,
    lavfi,
    make_video,
    multipart,
    wait_for,
)

EVIL = "http://evil.example"

# (label, method, path, JSON body or None, status)
TRAVERSAL = [
    ("output file, encoded ..", "GET", "/api/outputs/..%2F..%2Fsettings.json", None, 400),
    ("output file, bare ..", "GET", "/api/outputs/%2e%2e", None, 400),
    ("output file, hidden", "GET", "/api/outputs/.meta", None, 400),
    ("output delete", "DELETE", "/api/outputs/..%2Fsettings.json", None, 400),
    ("output log", "GET", "/api/outputs/logs/..%2F..%2Fsettings.json", None, 400),
    ("video info relative", "GET", "/api/video-info?path=../../etc/passwd", None, 400),
    ("video info absolute", "GET", "/api/video-info?path=/etc/passwd", None, 400),
    ("video info nested", "GET", "/api/video-info?path=uploads/../../x.mp4", None, 400),
    ("video info drive", "GET", "/api/video-info?path=C:%5Cx.mp4", None, 400),
    ("video info other file", "GET", "/api/video-info?path=settings.json", None, 404),
    ("video source image", "POST", "/api/queue/video", {"source_image_id": "../settings.json"}, 400),
    ("restyle video", "POST", "/api/velunt/queue", {"video_path": "/etc/passwd", "preset": "oil_paint"}, 400),
    (
        "edit reference",
        "POST",
        "/api/lofte-edit/queue",
        {"video_path": "{video}", "prompt": "x", "ref_image_path": "generations/../../x.png"},
        400,
    ),
    ("foley video", "POST", "/api/harnoval/foley/generate", {"video_path": "uploads/../settings.json"}, 400),
    (
        "voice reference",
        "POST",
        "/api/harnoval/voice/save",
        {"name": "x", "type": "clone", "reference_audio_path": "voices/../../secrets/civitai_token"},
        400,
    ),
    ("music reference", "POST", "/api/harnoval/music/generate", {"reference_audio_path": "/dev/zero"}, 400),
    (
        "spoken voice reference",
        "POST",
        "/api/harnoval/voice/generate",
        {"text": "x", "voice_mode": "clone", "reference_audio_path": "voices/../voices.json"},
        400,
    ),
    (
        "a data file as the restyle video",
        "POST",
        "/api/velunt/queue",
        {"video_path": "voices.json", "preset": "oil_paint"},
        404,
    ),
    ("edit video", "POST", "/api/lofte-edit/queue", {"video_path": "uploads/../../x.mp4", "prompt": "x"}, 400),
    ("retouch load", "POST", "/api/brisquel/load", {"filename": "../settings.json"}, 400),
    ("retouch source", "POST", "/api/brisquel/upscale", {"source_filename": "/etc/hosts", "target": "HD"}, 400),
    ("enhance source", "POST", "/api/queue/video-enhance", {"source_video_id": "..\\..\\x.mp4"}, 400),
    ("upscale source", "POST", "/api/queue/video-upscale", {"source_video_id": "generations/../../x.mp4"}, 400),
    (
        "interpolation source",
        "POST",
        "/api/queue/video-interp",
        {"source_video_id": "/tmp/x.mp4", "target_fps": 60},
        400,
    ),
    ("image enhance source", "POST", "/api/brisquel/enhance", {"source_filename": "../settings.json"}, 400),
    ("table key", "GET", "/api/brisquel/luts/..%2F..%2Fsettings", None, 400),
    ("installed style key", "DELETE", "/api/civitai/installed/..%2F..%2Fsettings", None, 400),
    ("saved voice id", "PATCH", "/api/harnoval/voice/saved/..%2Fvoices", {"name": "x"}, 404),
    ("page file", "GET", "/%2e%2e/%2e%2e/etc/passwd", None, 404),
]

# What a page of another site can make the server do with an <img>, a link or a form: the
# browser marks such requests "Sec-Fetch-Site: cross-site" and sends no Origin with them.
# (label, method, path, headers beyond that mark, status)
CROSS_SITE = [
    ("the folder chooser", "GET", "/api/settings/pick-folder", {}, 403),
    ("video facts (ffprobe)", "GET", "/api/video-info?path={video}", {}, 403),
    ("the component check (ffmpeg)", "GET", "/api/system/check-deps", {}, 403),
    ("a restyle sample (ffmpeg)", "GET", "/api/brisquel/restyle-thumbnails/{restyle}.png", {}, 403),
    ("the voice list, which makes the preset voices (ffmpeg)", "GET", "/api/harnoval/voice/speakers", {}, 403),
    ("the event stream", "HEAD", "/api/events", {}, 403),
    ("a post without a body", "POST", "/api/vram/flush", {}, 403),
    ("an output picture", "GET", "/api/outputs/{image}", {}, 200),
    ("a catalogue picture", "GET", "/api/civitai/thumbnails/{thumbnail}", {}, 200),
    ("the output list", "GET", "/api/outputs", {}, 200),
    ("the page's script", "GET", "/assets/index-abc123.js", {}, 200),
    ("the chooser from the embedded page", "GET", "/api/settings/pick-folder", {"Origin": "ostrelo://main"}, 200),
    ("the stream from the embedded page", "HEAD", "/api/events", {"Origin": "ostrelo://main"}, 200),
    ("the chooser from our own page", "GET", "/api/settings/pick-folder", {"Sec-Fetch-Site": "same-origin"}, 200),
    ("the chooser from the address bar", "GET", "/api/settings/pick-folder", {"Sec-Fetch-Site": "none"}, 200),
]

# Who may call a side-effect read: the page's own client sends its header, which no tag can;
# a page on another port of localhost is "same-site"; a tool sends no fetch metadata at all.
# (label, method, path, headers beyond Host, status)
OWN = {CLIENT_HEADER: CLIENT_VALUE}
TAG = {CLIENT_HEADER: None}
CALLERS = [
    ("the page's client", "GET", "/api/settings/pick-folder", {**OWN, "Sec-Fetch-Site": "same-origin"}, 200),
    ("the page's client, no fetch metadata", "GET", "/api/settings/pick-folder", OWN, 200),
    ("the host's own call", "GET", "/api/settings/pick-folder", {**OWN, "Sec-Fetch-Site": "none"}, 200),
    ("the embedded page", "GET", "/api/settings/pick-folder", {**OWN, "Origin": "ostrelo://main"}, 200),
    ("a tool without the header", "GET", "/api/settings/pick-folder", TAG, 403),
    ("a tool that says same-site", "GET", "/api/settings/pick-folder", {**TAG, "Sec-Fetch-Site": "same-site"}, 403),
    ("the header, said same-site", "GET", "/api/settings/pick-folder", {**OWN, "Sec-Fetch-Site": "same-site"}, 403),
    ("the header, said cross-site", "GET", "/api/settings/pick-folder", {**OWN, "Sec-Fetch-Site": "cross-site"}, 403),
    ("the header with another value", "GET", "/api/settings/pick-folder", {CLIENT_HEADER: "1"}, 403),
    ("the header from a foreign origin", "GET", "/api/settings/pick-folder", {**OWN, "Origin": EVIL}, 403),
    ("HEAD without the header", "HEAD", "/api/settings/pick-folder", TAG, 403),
    ("voice presets from a tag", "GET", "/api/harnoval/voice/speakers", {**TAG, "Sec-Fetch-Site": "same-site"}, 403),
    ("voice presets without the header", "GET", "/api/harnoval/voice/speakers", TAG, 403),
    ("voice presets from the page", "GET", "/api/harnoval/voice/speakers", OWN, 200),
    ("the media probe without the header", "GET", "/api/video-info?path={video}", TAG, 403),
    ("the media probe from the page", "GET", "/api/video-info?path={video}", OWN, 200),
    ("the editor's media without the header", "GET", "/api/fiskarel/media", TAG, 403),
    ("the component check without the header", "GET", "/api/system/check-deps", TAG, 403),
    # An EventSource and an <img> cannot send the header: the fetch metadata decides.
    ("the event stream of our page", "HEAD", "/api/events", {**TAG, "Sec-Fetch-Site": "same-origin"}, 200),
    ("the event stream from another port", "HEAD", "/api/events", {**TAG, "Sec-Fetch-Site": "same-site"}, 403),
    ("a restyle sample in our page", "GET", "/api/brisquel/restyle-thumbnails/{restyle}.png", TAG, 200),
    (
        "a restyle sample from another port",
        "GET",
        "/api/brisquel/restyle-thumbnails/{restyle}.png",
        {**TAG, "Sec-Fetch-Site": "same-site"},
        403,
    ),
    ("a post from another port", "POST", "/api/vram/flush", {"Sec-Fetch-Site": "same-site"}, 403),
    ("a plain read from another port", "GET", "/api/outputs", {**TAG, "Sec-Fetch-Site": "same-site"}, 200),
]

# (address sent, the one string the desktop's opener gets, or None when refused)
OUTSIDE_ADDRESSES = [
    ("https://example.org/x", "https://example.org/x"),
    ("HTTPS://Example.org/Help?a=1#top", "https://Example.org/Help?a=1#top"),
    ("javascript:alert(1)", None),
    ("file:///etc/passwd", None),
    ("ms-settings:", None),
    ("http:", None),
    ("//evil.example", None),
    ("http:///etc/passwd", None),
    ("ht\ttp://example.org/", None),  # the URL parser drops the tab, the opener keeps it
    ("https://example.org/\r\n/etc/passwd", None),
    ("\x01https://example.org/", None),
    (" https://example.org/", None),
    ("https://example.org/a b", None),
    ("https://example.org/\x7f", None),
    ("https://example.org/\x85", None),
    ("https://example.org/\u2028", None),
    ("http://[::1/x", None),
]

# (--host value, the address listened on, or None when refused)
HOSTS = [
    ("127.0.0.1", "127.0.0.1"),
    ("127.0.0.2", "127.0.0.2"),
    ("localhost", "localhost"),
    ("LocalHost", "localhost"),
    ("::1", "::1"),
    ("0:0:0:0:0:0:0:1", "::1"),
    ("127.evil.example", None),
    ("127.0.0.1.nip.io", None),
    ("localhost.", None),
    ("127.1", None),
    ("0.0.0.0", None),
    ("::", None),
    ("192.168.1.20", None),
    ("::ffff:127.0.0.1", None),
    ("::1%lo", None),
    ("", None),
]

BIG = "1" + "0" * 400  # a whole number no float can hold
# Malformed requests: (label, method, path, raw JSON body or None, status). Each is answered
# with a "detail", which also reaches the log stream, and the server keeps serving.
MALFORMED = [
    ("a seed beyond any float", "POST", "/api/queue/image", '{"prompt": "x", "seed": %s}' % BIG, 400),
    ("a strength beyond any float", "PATCH", "/api/styles/default/strength", '{"strength": -%s}' % BIG, 400),
    ("a number that overflows to infinity", "POST", "/api/queue/video", '{"source_image_id": "", "fps": 1e400}', 400),
    ("NaN as a seed", "POST", "/api/queue/image", '{"prompt": "x", "seed": NaN}', 400),
    # Through a float it would run as 9007199254740992, not the seed sent.
    ("a seed past the exact ones", "POST", "/api/queue/image", '{"prompt": "x", "seed": 9007199254740993}', 400),
    ("a seed with a fraction", "POST", "/api/queue/video", '{"source_image_id": "", "seed": 1.5}', 400),
    (
        "Infinity as a point",
        "POST",
        "/api/brisquel/smart-select",
        '{"image_b64": "{png}", "points": [[Infinity, 1]], "point_labels": [1]}',
        400,
    ),
    (
        "a point beyond any float",
        "POST",
        "/api/brisquel/smart-select",
        '{"image_b64": "{png}", "points": [[%s, 1]], "point_labels": [1]}' % BIG,
        400,
    ),
    (
        "a point given as text that overflows",
        "POST",
        "/api/brisquel/smart-select",
        '{"image_b64": "{png}", "points": [["1e999", 1]], "point_labels": [1]}',
        400,
    ),
    ("JSON nested 1,000 deep", "POST", "/api/queue/image", '{"prompt": %s}' % ("[" * 1000 + "]" * 1000), 400),
    (
        "JSON nested 100 deep",
        "POST",
        "/api/velunt/queue",
        '{"parameters": %s}' % ('{"a":' * 100 + "1" + "}" * 100),
        400,
    ),
    (
        "a lone surrogate in a name",
        "POST",
        "/api/harnoval/voice/save",
        '{"name": "\\ud800", "type": "design", "voice_description": "low"}',
        400,
    ),
    ("a lone surrogate in a token", "POST", "/api/civitai/token", '{"token": "abc\\udfff"}', 400),
    ("a lone surrogate in a key", "POST", "/api/queue/image", '{"\\udc00": 1, "prompt": "x"}', 400),
    ("percent-encoding that is not UTF-8", "GET", "/api/outputs/%ff%fe.png", None, 400),
    ("an encoded surrogate in an id", "DELETE", "/api/harnoval/voice/saved/%ed%a0%80", None, 400),
    ("NUL in a page path", "GET", "/a%00b", None, 400),
    ("an over-long page file name", "GET", "/" + "x" * 300 + ".js", None, 404),
    ("an over-long asset name", "GET", "/assets/" + "y" * 5000 + ".css", None, 404),
]


# --- pictures that claim more than they hold ---------------------------------------------------


def png_chunk(kind: bytes, body: bytes) -> bytes:
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png_claiming(width: int, height: int) -> bytes:
    return (
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        + png_chunk(b"IDAT", zlib.compress(b""))
        + png_chunk(b"IEND", b"")
    )


def jpeg_claiming(width: int, height: int) -> bytes:
    frame = struct.pack(">BHHB", 8, height, width, 3) + b"\x01\x22\x00\x02\x11\x01\x03\x11\x01"
    scan = b"\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00"
    return (
        b"\xff\xd8\xff\xc0"
        + struct.pack(">H", 2 + len(frame))
        + frame
        + b"\xff\xda"
        + struct.pack(">H", 2 + len(scan))
        + scan
        + b"\x00" * 8
        + b"\xff\xd9"
    )


def gif_claiming(width: int, height: int) -> bytes:
    return (
        b"GIF89a"
        + struct.pack("<HHBBB", width, height, 0, 0, 0)
        + b"\x2c"
        + struct.pack("<HHHHB", 0, 0, width, height, 0)
        + b"\x02\x02\x4c\x01\x00\x3b"
    )


def webp_of(kind: bytes, body: bytes) -> bytes:
    chunk = kind + struct.pack("<I", len(body)) + body + b"\x00" * (len(body) & 1)
    return b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"WEBP" + chunk


# Lossless WebP sizes stop at 16384 a side: 16384 x 16384 is still 268 megapixels.
WEBP_BOMB = webp_of(b"VP8L", b"\x2f" + (16383 | 16383 << 14).to_bytes(4, "little") + b"\x00" * 6)
WEBP_EMPTY = webp_of(b"VP8 ", b"\x00\x00\x00\x9d\x01\x2a" + struct.pack("<HH", 0, 0) + b"\x00" * 6)


def junk_after(signature: bytes) -> bytes:
    junk = bytes(range(1, 250))
    if signature == b"RIFF":
        return b"RIFF" + struct.pack("<I", 4 + len(junk)) + b"WEBP" + junk
    return signature + junk


def b64(data: bytes) -> str:
    return base64.b64encode(data).decode("ascii")


def load_stored(srv, data):
    """A picture that is already in a folder of the server (the save location can hold any file)."""
    (srv.data_dir / "uploads").mkdir(exist_ok=True)
    (srv.data_dir / "uploads" / "up_stored.png").write_bytes(data)
    return srv.post("/api/brisquel/load", {"filename": "up_stored.png"})


# Every way a picture reaches the server: an upload, base64 text, a stored file it is told to open.
PICTURE_ENTRIES = [
    ("upload", lambda srv, data: srv.upload("/api/upload/image", "p.png", data, "image/png")),
    ("stored file", load_stored),
    (
        "smart select",
        lambda srv, data: srv.post(
            "/api/brisquel/smart-select", {"image_b64": b64(data), "points": [[4, 4]], "point_labels": [1]}
        ),
    ),
    ("background removal", lambda srv, data: srv.post("/api/brisquel/remove-bg", {"image": b64(data)})),
]
SIGNATURES = {"png": b"\x89PNG\r\n\x1a\n", "jpeg": b"\xff\xd8\xff", "gif": b"GIF89a", "webp": b"RIFF"}
SECRET = b"TOP SECRET: not the studio's file"
PNG_B64 = base64.b64encode(picture_png("planted", 3, 16, 16)).decode()
PRESET = "narrator_uk"

# (label, link planted in the data folder, "file" or "dir" it leads to outside, method, path, body, status)
PLANTED_LINKS = [
    ("output file", "outputs/stolen.png", "file", "GET", "/api/outputs/stolen.png", None, 404),
    (
        "output into retouch",
        "outputs/stolen.png",
        "file",
        "POST",
        "/api/brisquel/load",
        {"filename": "generations/stolen.png"},
        404,
    ),
    ("output log", "outputs/logs/stolen.log", "file", "GET", "/api/outputs/logs/stolen.log", None, 404),
    ("upload file", "uploads/up_stolen.png", "file", "GET", "/api/outputs/up_stolen.png", None, 404),
    (
        "output video",
        "outputs/vid_stolen.mp4",
        "file",
        "POST",
        "/api/velunt/queue",
        {"video_path": "generations/vid_stolen.mp4", "preset": "oil_paint"},
        404,
    ),
    (
        "upload into video facts",
        "uploads/up_stolen.mp4",
        "file",
        "GET",
        "/api/video-info?path=uploads/up_stolen.mp4",
        None,
        404,
    ),
    (
        "upload as the chain's source",
        "uploads/up_stolen.mp4",
        "file",
        "POST",
        "/api/queue/video-enhance",
        {"source_video_id": "up_stolen.mp4"},
        404,
    ),
    ("upload by id", "uploads/up_stolen.png", "file", "POST", "/api/brisquel/load", {"filename": "up_stolen"}, 404),
    ("uploads folder", "uploads", "dir", "UPLOAD", "/api/upload/image", None, 403),
    (
        "voice file",
        "voices/stolen.wav",
        "file",
        "POST",
        "/api/harnoval/music/generate",
        {"music_mode": "cover", "reference_audio_path": "voices/stolen.wav"},
        404,
    ),
    (
        "voices folder",
        "voices",
        "dir",
        "POST",
        "/api/harnoval/voice/save",
        {"name": "Linked", "type": "clone", "reference_audio_path": "{audio}"},
        403,
    ),
    ("preset voice file", f"voices/preset_{PRESET}.wav", "file", "GET", "/api/harnoval/voice/speakers", None, 200),
    # The records live in the database; a link in place of one of its files is removed at start.
    (
        "records database",
        "records.db",
        "file",
        "POST",
        "/api/harnoval/voice/save",
        {"name": "Deep", "type": "design", "voice_description": "low"},
        200,
    ),
    ("records write-ahead log", "records.db-wal", "file", "POST", "/api/orbek/projects", {"name": "L"}, 200),
    ("older saved voices record", "voices.json", "file", "GET", "/api/harnoval/voice/speakers", None, 200),
    (
        "character reference",
        "characters/refs/stolen.png",
        "file",
        "GET",
        "/api/orbek/characters/refs/stolen.png",
        None,
        404,
    ),
    (
        "character references folder",
        "characters/refs",
        "dir",
        "POST",
        "/api/orbek/characters/from-image",
        {"image": PNG_B64, "shot_number": 1},
        403,
    ),
    (
        "character references folder, photo",
        "characters/refs",
        "dir",
        "POST",
        "/api/orbek/characters/from-upload",
        {"image": PNG_B64, "angle_type": "front"},
        403,
    ),
    ("older storyboard projects record", "orbek/projects.json", "file", "GET", "/api/orbek/projects", None, 200),
    ("look-up table", "luts/stolen.cube", "file", "GET", "/api/brisquel/luts/stolen", None, 404),
    ("styles folder", "styles", "dir", "POST", "/api/civitai/download", {"name": "Ink Poster", "civitai_id": 1}, 403),
    ("secrets folder", "secrets", "dir", "POST", "/api/civitai/token", {"token": "abc"}, 403),
    (
        "older settings record",
        "settings.json",
        "file",
        "POST",
        "/api/settings",
        {"output_dir": "{root}/elsewhere"},
        200,
    ),
    (
        "work folder",
        "tmp",
        "dir",
        "POST",
        "/api/brisquel/face-swap/video",
        {"video_path": "{video}", "source_face": PNG_B64},
        200,
    ),
]


def _entries(data, listed):
    return {f"{o['filename']}:{o['prompt']}" for o in data["outputs"] if o["filename"].startswith(listed)}


# (label, record file under the data folder, its entries (good and bad), listing, what the listing shows, expected)
CRAFTED_RECORDS = [
    (
        "output created as text",
        "outputs/.meta/img_a_bad.png.json",
        {"filename": "img_a_bad.png", "created": "yesterday", "prompt": "bad"},
        "/api/outputs",
        lambda d: _entries(d, "img_a_"),
        {"img_a_bad.png:None", "img_a_good.png:good"},
    ),
    (
        "output characters a number",
        "outputs/.meta/img_b_bad.png.json",
        {"filename": "img_b_bad.png", "created": 1.0, "prompt": "bad", "character_ids": 5},
        "/api/outputs",
        lambda d: _entries(d, "img_b_"),
        {"img_b_bad.png:None", "img_b_good.png:good"},
    ),
    (
        "installed style empty",
        "styles/installed.json",
        {"custom_good": {"key": "custom_good", "name": "Good", "strength": 1.0}, "custom_bad": {}},
        "/api/styles",
        lambda d: {s["key"] for s in d["styles"] if s["key"].startswith("custom_")},
        {"custom_good"},
    ),
    (
        "installed style strength as text",
        "styles/installed.json",
        {
            "custom_good": {"key": "custom_good", "name": "Good", "strength": 1.0},
            "custom_bad": {"key": "custom_bad", "name": "Bad", "strength": "strong"},
        },
        "/api/civitai/installed",
        lambda d: {s["key"] for s in d["items"]},
        {"custom_good"},
    ),
    (
        "character tags a number",
        "characters/characters.json",
        {
            "c_good": {"character_id": "c_good", "name": "Good", "tags": ["x"]},
            "c_bad": {"character_id": "c_bad", "name": "Bad", "tags": 5},
        },
        "/api/orbek/characters",
        lambda d: {c["character_id"] for c in d["characters"]},
        {"c_good"},
    ),
    (
        "storyboard project shots a number",
        "orbek/projects.json",
        {
            "p_good": {"id": "p_good", "name": "", "mode": "ai", "stage": "concept", "shots": []},
            "p_bad": {"id": "p_bad", "name": "", "mode": "ai", "stage": "concept", "shots": 5},
        },
        "/api/orbek/projects",
        lambda d: {p["id"] for p in d["projects"]},
        {"p_good"},
    ),
    (
        "saved voice path a number",
        "voices.json",
        {
            "v_good": {"id": "v_good", "name": "Good", "type": "design", "voice_description": "low"},
            "v_bad": {"id": "v_bad", "name": "Bad", "type": "clone", "reference_audio_path": 5},
        },
        "/api/harnoval/voice/speakers",
        lambda d: {v["id"] for v in d["saved_voices"]},
        {"v_good"},
    ),
]


def leftovers(folder: Path):
    return [str(p) for p in folder.rglob(".*") if p.name.endswith((".tmp", ".part"))]


def snapshot(folder: Path) -> dict:
    return {
        str(p.relative_to(folder)): (p.read_bytes() if p.is_file() else None, p.stat().st_mode)
        for p in sorted(folder.rglob("*"))
    }


class HostileInputTest(LiveServerCase):
    CONFIG = {"max_upload_bytes": 64 * 1024}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.srv.app.tokens.save("keep-me-secret")
        clip = make_video(cls.srv.root / "clip.mp4")
        cls.video = cls.srv.upload("/api/upload/video", "clip.mp4", clip.read_bytes(), "video/mp4").json()["path"]
        clip.unlink()
        cls.pictures = {"png": picture_png("sound", 3, 32, 24)}
        source = cls.srv.root / "sound.png"
        source.write_bytes(cls.pictures["png"])
        for fmt, ext in (("jpeg", "jpg"), ("gif", "gif"), ("webp", "webp")):
            out = cls.srv.root / f"sound.{ext}"
            subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", str(source), str(out)], check=True, timeout=60)
            cls.pictures[fmt] = out.read_bytes()
            out.unlink()
        source.unlink()
        image = cls.srv.app.outputs.add_bytes(cls.pictures["png"], "img_hostile_1.png", {"mode": "image"})
        cls.names = {
            "video": cls.video,
            "image": image["filename"],
            "restyle": RESTYLE_STYLES[0][0],
            "thumbnail": cls.srv.get("/api/civitai/search?q=").json()["results"][0]["thumbnail_url"].rsplit("/", 1)[-1],
        }

    def assertRefused(self, answer, status):
        self.assertEqual(answer.status, status, answer.body[:200])
        detail = answer.json().get("detail")
        self.assertTrue(isinstance(detail, str) and detail, f"no detail in {answer.body[:200]}")

    def test_paths_in_every_field_that_names_a_file(self):
        for label, method, path, body, status in TRAVERSAL:
            with self.subTest(label):
                if body and body.get("video_path") == "{video}":
                    body = {**body, "video_path": self.video}
                self.assertRefused(self.srv.request(method, path, body=body), status)

    def test_foreign_origins_and_hosts(self):
        port = self.srv.port
        cases = [
            ("foreign origin", "GET", "/api/queue", {"Origin": EVIL}, 403),
            ("foreign preflight", "OPTIONS", "/api/queue/image", {"Origin": EVIL}, 403),
            ("no-body post from a page", "POST", "/api/vram/flush", {"Origin": EVIL}, 403),
            ("opaque origin", "GET", "/api/settings", {"Origin": "null"}, 403),
            ("rebinding host", "GET", "/api/settings", {"Host": f"evil.example:{port}"}, 403),
            ("wrong port", "GET", "/api/settings", {"Host": "localhost:1"}, 403),
            ("no host", "GET", "/api/settings", {"Host": None}, 403),
        ]
        for label, method, path, headers, status in cases:
            with self.subTest(label):
                answer = self.srv.request(method, path, headers=headers)
                self.assertRefused(answer, status)
                self.assertNotIn("access-control-allow-origin", answer.headers)
        flush_before = self.srv.app.vram_used_gb
        self.srv.request("POST", "/api/vram/flush", headers={"Origin": EVIL})
        self.assertEqual(self.srv.app.vram_used_gb, flush_before, "a refused request changes nothing")

    def test_pages_of_other_sites_start_nothing_but_may_show_pictures(self):
        for label, method, path, headers, status in CROSS_SITE:
            with self.subTest(label):
                picked = self.srv.picked
                answer = self.srv.request(
                    method, path.format(**self.names), headers={"Sec-Fetch-Site": "cross-site", **headers}
                )
                self.assertEqual(answer.status, status, answer.body[:200])
                if status == 403 and method != "HEAD":
                    self.assertEqual(answer.json()["detail"], "Cross-site request refused")
                    self.assertEqual(self.srv.picked, picked, "no chooser was shown")

    def test_side_effect_reads_answer_only_the_pages_own_client(self):
        for label, method, path, headers, status in CALLERS:
            with self.subTest(label):
                picked = self.srv.picked
                answer = self.srv.request(method, path.format(**self.names), headers=headers)
                self.assertEqual(answer.status, status, answer.body[:200])
                if status == 403:
                    self.assertEqual(self.srv.picked, picked, "no chooser was shown")

    def test_a_foreign_fetch_with_the_header_fails_its_preflight(self):
        ask = {"Access-Control-Request-Method": "GET", "Access-Control-Request-Headers": CLIENT_HEADER.lower()}
        foreign = self.srv.request("OPTIONS", "/api/settings/pick-folder", headers={"Origin": EVIL, **ask})
        self.assertEqual(foreign.status, 403)
        self.assertNotIn("access-control-allow-origin", foreign.headers)
        ours = self.srv.request("OPTIONS", "/api/settings/pick-folder", headers={"Origin": "ostrelo://main", **ask})
        self.assertEqual(ours.status, 204)
        self.assertIn(CLIENT_HEADER, ours.headers["access-control-allow-headers"])

    def test_the_page_origins_are_allowed(self):
        for origin in ("ostrelo://main", f"http://localhost:{self.srv.port}", "http://127.0.0.1:5173"):
            with self.subTest(origin):
                pre = self.srv.request(
                    "OPTIONS",
                    "/api/queue/image",
                    headers={
                        "Origin": origin,
                        "Access-Control-Request-Method": "POST",
                        "Access-Control-Request-Headers": "content-type",
                    },
                )
                self.assertEqual(pre.status, 204)
                self.assertEqual(pre.headers["access-control-allow-origin"], origin)
                self.assertIn("Content-Type", pre.headers["access-control-allow-headers"])
                got = self.srv.get("/api/queue", headers={"Origin": origin})
                self.assertEqual(got.headers["access-control-allow-origin"], origin)

    def test_bodies_of_the_wrong_kind(self):
        png = picture_png("x", 1, 8, 8)
        cases = [
            ("form post to JSON route", "/api/settings", b"output_dir=/tmp", "application/x-www-form-urlencoded", 415),
            ("text post to JSON route", "/api/queue/image", b'{"prompt":"x"}', "text/plain", 415),
            ("JSON to upload route", "/api/upload/image", b"{}", "application/json", 415),
            ("broken JSON", "/api/queue/image", b'{"prompt":', "application/json", 400),
            ("JSON list", "/api/queue/image", b'["prompt"]', "application/json", 400),
            ("not UTF-8", "/api/queue/image", b'{"prompt":"\xff"}', "application/json", 400),
            ("empty JSON body", "/api/settings", b"", "application/json", 400),
            ("wrong field type", "/api/queue/image", json.dumps({"prompt": 5}).encode(), "application/json", 400),
            (
                "unknown ratio",
                "/api/queue/image",
                json.dumps({"prompt": "x", "aspect_ratio": "7:3"}).encode(),
                "application/json",
                400,
            ),
            (
                "image field not a picture",
                "/api/brisquel/remove-bg",
                json.dumps({"image": "aGVsbG8="}).encode(),
                "application/json",
                400,
            ),
            ("multipart without boundary", "/api/upload/image", png, "multipart/form-data", 400),
        ]
        for label, path, raw, ctype, status in cases:
            with self.subTest(label):
                self.assertRefused(self.srv.request("POST", path, raw=raw, content_type=ctype), status)

    def test_json_bodies_are_bounded_by_what_the_route_takes(self):
        pid = self.srv.post("/api/fiskarel/projects", {"name": "Bounded", "data": None}).json()["id"]
        png = base64.b64encode(self.pictures["png"]).decode()
        mib = 1024 * 1024

        def padded(body, size):
            """`body` with a filler field, `size` bytes of JSON in all."""
            base = len(json.dumps({**body, "pad": ""}).encode())
            return json.dumps({**body, "pad": "x" * (size - base)}).encode()

        cases = [
            # (label, method, path, body, size, answered 413 with this limit, or None)
            ("a setting", "POST", "/api/settings", {"output_dir": str(self.srv.root / "kept")}, 2 * mib + 1, "2 MiB"),
            ("a job", "POST", "/api/queue/image", {"prompt": "x"}, 3 * mib, "2 MiB"),
            ("a picture operation", "POST", "/api/brisquel/remove-bg", {"image": png}, 3 * mib, None),
            ("a character photo", "POST", "/api/orbek/characters/from-image", {"image": png}, 3 * mib, None),
            ("an editor document", "PUT", f"/api/fiskarel/projects/{pid}", {"data": {}}, 3 * mib, None),
            (
                "an editor document, too large",
                "PUT",
                f"/api/fiskarel/projects/{pid}",
                {"data": {}},
                18 * mib + 1,
                "18 MiB",
            ),
        ]
        for label, method, path, body, size, limit in cases:
            with self.subTest(label):
                answer = self.srv.request(method, path, raw=padded(body, size), content_type="application/json")
                if limit is None:
                    self.assertNotEqual(answer.status, 413, answer.body[:200])
                else:
                    self.assertRefused(answer, 413)
                    self.assertIn(limit, answer.json()["detail"])

    def test_uploads_are_checked(self):
        uploads = self.srv.data_dir / "uploads"
        before = set(os.listdir(uploads)) if uploads.exists() else set()
        big = self.srv.upload("/api/upload/image", "big.png", b"\x89PNG\r\n\x1a\n" + b"0" * 3_000_000, "image/png")
        self.assertRefused(big, 413)
        self.assertIn("limit", big.json()["detail"])
        fake = self.srv.upload("/api/upload/image", "x.png", b"<html><script>alert(1)</script>", "image/png")
        self.assertRefused(fake, 400)
        wrong = self.srv.upload("/api/upload/video", "x.mp4", picture_png("x", 1, 8, 8), "video/mp4")
        self.assertRefused(wrong, 400)
        after = set(os.listdir(uploads)) if uploads.exists() else set()
        self.assertEqual(after, before)
        named = self.srv.upload("/api/upload/image", "../../evil name#?.png", picture_png("x", 1, 8, 8), "image/png")
        self.assertEqual(named.status, 200)
        self.assertRegex(named.json()["filename"], r"^up_[0-9a-f]+\.png$", "the client's name is never used")
        self.assertEqual(named.json()["original_name"], "evil name#?.png", "only shown, as a plain base name")
        self.assertTrue((uploads / named.json()["filename"]).is_file())
        unnamed = self.srv.upload("/api/upload/image", "\u202e", picture_png("x", 1, 8, 8), "image/png").json()
        self.assertEqual(unnamed["original_name"], unnamed["filename"])

    def test_a_refused_upload_names_the_file_and_what_the_studio_reads(self):
        text = b"just some notes"
        cut = picture_png("x", 1, 8, 8)[:40]
        photo = base64.b64encode(text).decode()
        pictures = "is not a picture the studio reads: PNG, JPEG, GIF or WebP"
        sounds = "is not an audio file the studio reads: WAV, MP3, FLAC, OGG, M4A or WebM"
        videos = "is not a video the studio reads: MP4, MOV or WebM"
        voice = "/api/harnoval/voice/upload-reference"
        # (label, route, file name, data, type, the reason the user reads)
        uploads = [
            ("Animate's frame", "/api/upload/image", "notes.png", text, "image/png", f"notes.png {pictures}"),
            ("a cut picture", "/api/upload/image", "dir/half.png", cut, "image/png", "half.png is cut short"),
            ("Retouch's upload", "/api/brisquel/upload", "notes.png", text, "image/png", f"notes.png {pictures}"),
            ("a cloned voice", voice, "voice.wav", text, "audio/wav", f"voice.wav {sounds}"),
            ("a video", "/api/upload/video", "clip.mp4", text, "video/mp4", f"clip.mp4 {videos}"),
        ]
        # (label, answer, the reason the user reads)
        rows = [
            (label, self.srv.upload(route, name, data, ctype), reason)
            for label, route, name, data, ctype, reason in uploads
        ] + [
            (
                "a character's photo",
                self.srv.post(
                    "/api/orbek/characters/from-upload", {"image": photo, "name": "Mira", "file_name": "notes.png"}
                ),
                f"notes.png {pictures}",
            ),
            (
                "a photo sent without its name",
                self.srv.post("/api/orbek/characters/from-upload", {"image": photo, "name": "Mira"}),
                f"The photo {pictures}",
            ),
        ]
        for label, answer, reason in rows:
            with self.subTest(label):
                self.assertRefused(answer, 400)
                self.assertEqual(answer.json()["detail"], reason)

    def picture_cases(self):
        """(label, picture, status): the size bombs claim 30000 x 30000 in a hundred bytes."""
        cases = [
            ("empty file", b"", 400),
            ("png size bomb", png_claiming(30000, 30000), 413),
            ("jpeg size bomb", jpeg_claiming(30000, 30000), 413),
            ("gif size bomb", gif_claiming(30000, 30000), 413),
            ("webp size bomb", WEBP_BOMB, 413),
            ("png one side too long", png_claiming(20000, 8), 413),
            ("png zero size", png_claiming(0, 24), 400),
            ("jpeg zero size", jpeg_claiming(32, 0), 400),
            ("gif zero size", gif_claiming(0, 0), 400),
            ("webp zero size", WEBP_EMPTY, 400),
        ]
        for fmt, sound in self.pictures.items():
            cases += [
                (f"{fmt} header cut short", sound[:20], 400),
                (f"{fmt} cut in half", sound[: len(sound) // 2], 400),
                (f"{fmt} last byte missing", sound[:-1], 400),
                (f"{fmt} signature then junk", junk_after(SIGNATURES[fmt]), 400),
            ]
        return cases

    def test_pictures_are_refused_whole_before_anything_decodes_them(self):
        """A refused picture costs neither memory nor an ffmpeg run: the size is read from
        the header and held to the limits before any buffer of that size exists."""
        spawns = mock.patch.object(ffmpeg, "_run", side_effect=AssertionError("ffmpeg was started"))
        tracemalloc.start()
        try:
            with spawns:
                for label, data, status in self.picture_cases():
                    for entry, send in PICTURE_ENTRIES:
                        with self.subTest(picture=label, entry=entry):
                            tracemalloc.reset_peak()
                            answer = send(self.srv, data)
                            self.assertRefused(answer, status)
                            self.assertLess(tracemalloc.get_traced_memory()[1], 8 * 1024 * 1024)
        finally:
            tracemalloc.stop()
        self.assertIn("too large (30000x30000)", send(self.srv, png_claiming(30000, 30000)).json()["detail"])
        self.assertEqual(self.srv.get("/api/app-status").status, 200, "the server keeps serving")

    def test_sound_pictures_of_every_format_pass_every_entry(self):
        for fmt, data in self.pictures.items():
            for entry, send in PICTURE_ENTRIES:
                with self.subTest(fmt=fmt, entry=entry):
                    answer = send(self.srv, data)
                    self.assertEqual(answer.status, 200, answer.body[:200])

    def test_outside_addresses_and_settings(self):
        for url, opened in OUTSIDE_ADDRESSES:
            with self.subTest(url):
                self.srv.opened.clear()
                answer = self.srv.post("/api/open-external", {"url": url})
                if opened is None:
                    self.assertRefused(answer, 400)
                    self.assertEqual(self.srv.opened, [])
                else:
                    self.assertEqual(answer.status, 200, answer.body)
                    self.assertEqual(self.srv.opened, [opened])
        self.assertRefused(self.srv.post("/api/settings", {"output_dir": "relative/dir"}), 400)

    def test_a_save_location_is_a_folder_of_the_user_s_own(self):
        data = self.srv.data_dir
        scratch = Path(tempfile.mkdtemp(prefix="pelmar-places-"))
        self.addCleanup(shutil.rmtree, scratch, True)
        link = scratch / "into-work"
        link.symlink_to(data / "tmp")
        a_file = scratch / "a-file"
        a_file.write_text("x")
        before = self.srv.get("/api/settings").json()
        # (label, save location, what the refusal says)
        refused = [
            ("the root", "/", "folder of the system"),
            ("the process list", "/proc", "folder of the system"),
            ("shared memory", "/dev/shm", "folder of the system"),
            ("a newline", str(scratch / "new\nline"), "control characters"),
            ("the work folder", str(data / "tmp"), "studio's own folders"),
            ("under the work folder", str(data / "tmp" / "mine"), "studio's own folders"),
            ("the work folder through a link", str(link / "mine"), "studio's own folders"),
            ("the data folder", str(data), "studio's own folders"),
            ("the uploads", str(data / "uploads"), "studio's own folders"),
            ("a file", str(a_file), "Cannot create the folder"),
        ]
        for label, where, reason in refused:
            with self.subTest(label):
                answer = self.srv.post("/api/settings", {"output_dir": where})
                self.assertRefused(answer, 400)
                self.assertIn(reason, answer.json()["detail"])
        self.assertFalse((data / "tmp" / "mine").exists(), "nothing is made in a refused place")
        self.assertEqual(self.srv.get("/api/settings").json(), before)
        for where in (str(scratch / "mine"), before["output_dir"]):
            self.assertEqual(self.srv.post("/api/settings", {"output_dir": where}).status, 200)

    def test_only_loopback_addresses_are_listened_on(self):
        for value, address in HOSTS:
            with self.subTest(value):
                if address is None:
                    with contextlib.redirect_stderr(io.StringIO()) as err, self.assertRaises(SystemExit):
                        parse_args(["--host", value])
                    self.assertIn("not a loopback address", err.getvalue())
                    continue
                self.assertEqual(parse_args(["--host", value]).host, address)
                if value == address and address != "127.0.0.1":  # a page served there is answered
                    srv = LiveServer(host=address)
                    self.addCleanup(srv.close)
                    self.assertEqual(srv.get("/api/app-status").status, 200)

    def test_malformed_requests_are_refused_with_a_reason_in_the_log(self):
        reader = self.srv.events()
        self.addCleanup(reader.close)
        png = base64.b64encode(self.pictures["png"]).decode()
        for label, method, path, raw, status in MALFORMED:
            with self.subTest(label):
                body = raw.replace("{png}", png).encode() if raw is not None else None
                answer = self.srv.request(method, path, raw=body, content_type="application/json" if raw else None)
                self.assertRefused(answer, status)
                if status != 404 or path.startswith("/api/"):  # a missing page file is no refusal
                    reader.wait_log(f"{status} {answer.json()['detail']}")
                self.assertEqual(self.srv.get("/api/app-status").status, 200, "still serving")
        self.assertFalse([m for m in reader.log_messages() if "xxxxx" in m])

    def test_the_token_is_never_sent_or_logged_and_only_the_user_reads_it(self):
        lines = []
        self.srv.app.hub.publish = lambda t, d, _orig=self.srv.app.hub.publish: (
            lines.append(json.dumps(d)),
            _orig(t, d),
        )
        try:
            self.srv.post("/api/civitai/token", {"token": "s3cr3t-value"})
            for path in ("/api/civitai/token", "/api/settings", "/api/system/check-deps"):
                self.assertNotIn(b"s3cr3t", self.srv.get(path).body)
        finally:
            del self.srv.app.hub.publish
        self.assertFalse(any("s3cr3t" in line for line in lines))
        token_file = self.srv.data_dir / "secrets" / "civitai_token"
        self.assertEqual(os.stat(token_file).st_mode & 0o777, 0o600)
        holding = [p for p in self.srv.data_dir.rglob("*") if p.is_file() and b"s3cr3t" in p.read_bytes()]
        self.assertEqual(holding, [token_file], "no other stored file holds the token")
        self.assertEqual(os.stat(token_file.parent).st_mode & 0o777, 0o700)

    def test_links_planted_in_the_data_folder_lead_nowhere(self):
        scratch = Path(tempfile.mkdtemp(prefix="pelmar-tone-"))
        self.addCleanup(shutil.rmtree, scratch, True)
        wav = lavfi(scratch / "tone.wav", "sine=duration=1")
        clip = make_video(scratch / "clip.mp4")
        for label, link, kind, method, path, body, status in PLANTED_LINKS:
            with self.subTest(label):
                outside = {}

                def plant(srv):
                    target = srv.root / "outside"
                    target.mkdir()
                    (target / "secret").write_bytes(SECRET)
                    (target / ".someone-else's.tmp").write_bytes(SECRET)  # not ours to clear
                    place = srv.data_dir / link
                    place.parent.mkdir(parents=True, exist_ok=True)
                    place.symlink_to(target / "secret" if kind == "file" else target)
                    outside.update(snapshot(target))

                srv = LiveServer(before_start=plant)
                try:
                    if body and body.get("reference_audio_path") == "{audio}":
                        up = srv.upload("/api/upload/audio", "tone.wav", wav.read_bytes(), "audio/wav")
                        body = {**body, "reference_audio_path": up.json()["path"]}
                    if body and body.get("video_path") == "{video}":
                        up = srv.upload("/api/upload/video", "clip.mp4", clip.read_bytes(), "video/mp4")
                        body = {**body, "video_path": up.json()["path"]}
                    if body and "{root}" in str(body.get("output_dir")):
                        body = {**body, "output_dir": body["output_dir"].replace("{root}", str(srv.root))}
                    if method == "UPLOAD":
                        answer = srv.upload(path, "x.png", picture_png("x", 1, 8, 8), "image/png")
                    else:
                        answer = srv.request(method, path, body=body)
                    self.assertNotIn(SECRET, answer.body)
                    self.assertEqual(snapshot(srv.root / "outside"), outside, "nothing outside was touched")
                    if status == 200:
                        self.assertEqual(answer.status, 200, answer.body[:200])
                    else:
                        self.assertRefused(answer, status)
                        listed = srv.get("/api/outputs").json()["outputs"]
                        self.assertEqual(listed, [], "no linked or half-made output is listed")
                        self.assertEqual(leftovers(srv.data_dir), [])
                    if label == "preset voice file":
                        presets = [v["id"] for v in answer.json()["voice_presets"]]
                        self.assertNotIn(PRESET, presets)
                        self.assertIn("giulia", presets, "the other presets are still made")
                finally:
                    srv.close()

    def test_records_of_the_wrong_shape_are_skipped_and_logged(self):
        png = picture_png("record", 2, 8, 8)

        def plant(srv):
            merged = {}
            for _, record_file, entries, *_ in CRAFTED_RECORDS:
                merged.setdefault(record_file, {}).update(entries)
            for record_file, entries in merged.items():
                place = srv.data_dir / record_file
                place.parent.mkdir(parents=True, exist_ok=True)
                place.write_text(json.dumps(entries))
                if record_file.startswith("outputs/"):
                    stem = entries["filename"][: -len("bad.png")]
                    for name, record in (
                        (entries["filename"], None),
                        (stem + "good.png", {"filename": stem + "good.png", "created": 2.0, "prompt": "good"}),
                    ):
                        (srv.data_dir / "outputs" / name).write_bytes(png)
                        if record:
                            (place.parent / (name + ".json")).write_text(json.dumps(record))
            # What a failed write left empty is no finished output, whatever its record says.
            (srv.data_dir / "outputs" / "aud_empty.wav").write_bytes(b"")
            (srv.data_dir / "outputs" / ".meta" / "aud_empty.wav.json").write_text(
                json.dumps({"filename": "aud_empty.wav", "created": 3.0, "prompt": "empty"})
            )

        srv = LiveServer(before_start=plant)
        try:
            for label, record_file, _, listing, shown, expected in CRAFTED_RECORDS:
                with self.subTest(label):
                    answer = srv.get(listing)
                    self.assertEqual(answer.status, 200, answer.body[:200])
                    self.assertEqual(shown(answer.json()), expected)
            listed = [o["filename"] for o in srv.get("/api/outputs").json()["outputs"]]
            self.assertNotIn("aud_empty.wav", listed)
            self.assertEqual(srv.get("/api/outputs/aud_empty.wav").status, 404)
            logged = "\n".join(srv.app.logged)
            for bad in (
                "img_a_bad.png.json",
                "img_b_bad.png.json",
                "'custom_bad' in installed.json",
                "'c_bad' in characters.json",
                "'v_bad' in voices.json",
            ):
                self.assertIn(bad, logged)
        finally:
            srv.close()

    def test_a_record_naming_a_log_elsewhere_is_never_followed(self):
        png = picture_png("log", 4, 8, 8)
        # (label, the log a record names, as an older server's record file holds it)
        cases = [
            ("climbs out", "../../victim.txt"),
            ("absolute", "{victim}"),
            ("another output's log", "../logs/img_keep.log"),
        ]

        def plant(srv):
            outputs = srv.data_dir / "outputs"
            (outputs / ".meta").mkdir(parents=True)
            (outputs / "logs").mkdir()
            for n, (label, log_file) in enumerate(cases):
                name = f"img_{n}.png"
                (outputs / name).write_bytes(png)
                (outputs / "logs" / f"img_{n}.log").write_text("seed: 1\n")
                record = {"filename": name, "log_file": log_file.format(victim=srv.data_dir / "victim.txt")}
                (outputs / ".meta" / (name + ".json")).write_text(json.dumps(record))
            (outputs / "img_keep.png").write_bytes(png)
            (outputs / "logs" / "img_keep.log").write_text("seed: 2\n")

        srv = LiveServer(before_start=plant)
        self.addCleanup(srv.close)
        victim = srv.data_dir / "victim.txt"
        for n, (label, log_file) in enumerate(cases):
            with self.subTest(label):
                victim.write_text("keep me")
                listed = {o["filename"]: o for o in srv.get("/api/outputs").json()["outputs"]}
                self.assertIsNone(listed[f"img_{n}.png"]["log_file"], "a foreign log name is not passed on")
                answer = srv.request("DELETE", f"/api/outputs/img_{n}.png")
                self.assertEqual(answer.status, 200, answer.body)
                self.assertEqual(victim.read_text(), "keep me")
                self.assertTrue((srv.data_dir / "outputs" / "logs" / "img_keep.log").is_file())
                self.assertFalse((srv.data_dir / "outputs" / "logs" / f"img_{n}.log").exists(), "its own log went")

    def test_refusals_reach_the_log_without_tokens_or_bodies(self):
        reader = self.srv.events()
        self.addCleanup(reader.close)
        fake, fake_type = multipart(files={"file": ("x.png", b"<html>s3cr3t</html>", "image/png")})
        # (label, method, path, raw body, content type, the line the log shows)
        rows = [
            (
                "an upload that is not a picture",
                "POST",
                "/api/upload/image",
                fake,
                fake_type,
                "refused POST /api/upload/image: 400 x.png is not a picture the studio reads: PNG, JPEG, GIF or WebP",
            ),
            (
                "a token of the wrong kind",
                "POST",
                "/api/civitai/token",
                b'{"token": ["s3cr3t"]}',
                "application/json",
                "refused POST /api/civitai/token: 400 token must be text",
            ),
            (
                "a token body that breaks off",
                "POST",
                "/api/civitai/token",
                b'{"token": "s3cr3t',
                "application/json",
                "refused POST /api/civitai/token: 400 Request body is not valid JSON",
            ),
            (
                "a search refused upstream",
                "GET",
                "/api/civitai/search?q=s3cr3t[[unauthorized]]",
                None,
                None,
                "refused GET /api/civitai/search: 401 Unauthorized",
            ),
        ]
        for label, method, path, raw, ctype, line in rows:
            with self.subTest(label):
                self.assertGreaterEqual(self.srv.request(method, path, raw=raw, content_type=ctype).status, 400)
                reader.wait_log(line)
        self.assertFalse([m for m in reader.log_messages() if "s3cr3t" in m], "no token, body or query logged")

    def test_control_characters_are_escaped_in_log_lines(self):
        with contextlib.redirect_stderr(io.StringIO()) as err:
            srv = LiveServer(quiet=False, verbose=True)
            self.addCleanup(srv.close)
            reader = srv.events()
            self.addCleanup(reader.close)
            job = srv.post(
                "/api/queue/image",
                {"prompt": "[[fail:red\x1b[31m\r\nforged\x00 \x9b2J \ud800]]", "aspect_ratio": "1:1"},
            )
            # json.dumps writes the lone surrogate as an escape the server's parser refuses.
            self.assertEqual(job.status, 400)
            job = srv.post(
                "/api/queue/image", {"prompt": "[[fail:red\x1b[31m\r\nforged\x00 \x9b2J]]", "aspect_ratio": "1:1"}
            )
            reader.wait_status(job.json()["id"], ("failed",))
            sock = srv.connect()
            self.addCleanup(sock.close)
            sock.sendall(
                f"GET /api/outputs/a\x1b[2J\x07b HTTP/1.1\r\nHost: {srv.host_header}\r\n"
                "Connection: close\r\n\r\n".encode("latin-1")
            )
            self.assertIn(b" 400 ", sock.recv(4096))
            # (what was sent, how every log line shows it)
            rows = [
                ("a job text", "failed: red\\x1b[31m\\r\\nforged\\x00 \\x9b2J"),
                # A target with control bytes is no target: refused before any route sees it.
                ("a request path", "refused a malformed request: 400 Bad request target"),
            ]
            for label, shown in rows:
                with self.subTest(label):
                    reader.wait_log(shown)
                    self.assertIn(shown, err.getvalue())
        for char in "\x1b\x00\x07\r\x9b":
            self.assertNotIn(char, err.getvalue())
            self.assertFalse([m for m in reader.log_messages() if char in m])

    def test_zz_nothing_was_written_outside_the_data_folder(self):
        # Deleted outputs went to the desktop's trash, which is the only other place written.
        self.assertLessEqual(set(os.listdir(self.srv.root)), {"data", "trash"})


class BusyServerTest(FakeFfmpegCase):
    """Many clients at once: waiting jobs and ffmpeg children are bounded, the readiness poll
    and the queue list never wait on job work, and one-time preparations run once."""

    MAX_PENDING = 3
    MAX_FFMPEG = 2

    # Long steps keep submitted jobs waiting; the fake ffmpeg shows every run it makes.
    CONFIG = dict(step_seconds=30, max_pending_jobs=MAX_PENDING, max_media_processes=MAX_FFMPEG)
    SECONDS = 0.3

    def test_waiting_jobs_are_bounded_and_readers_never_wait_on_job_work(self):
        def submit():
            return self.srv.post("/api/queue/image", {"prompt": "busy", "aspect_ratio": "1:1"})

        # The first job is taken up before the others come, however slow the machine: else
        # it could still count as waiting when the queue fills, and leave one place fewer.
        first = submit().json()
        wait_for(
            lambda: [i["status"] for i in self.srv.get("/api/queue").json()["items"] if i["id"] == first["id"]]
            != ["pending"],
            what="the first job to start",
        )
        answers = [submit() for _ in range(self.MAX_PENDING + 2)]
        refused = [a for a in answers if a.status == 429]
        self.assertEqual(len(refused), 2)
        self.assertIn("queue is full", refused[0].json()["detail"])
        waiting = [i for i in self.srv.get("/api/queue").json()["items"] if i["status"] == "pending"]
        self.assertEqual(len(waiting), self.MAX_PENDING)
        self.srv.app.vram_used_gb = 3.1  # as after a flush
        self.assertEqual(submit().status, 429)
        self.assertEqual(self.srv.app.vram_used_gb, 3.1, "a refused job loads no model")
        self.assertEqual(self.srv.request("DELETE", f"/api/queue/{waiting[0]['id']}").status, 200)
        self.assertEqual(submit().status, 200, "a freed place takes a job again")

        # (label, path, what the answer must hold) while job work holds the queue lock.
        readers = [
            ("readiness", "/api/app-status", lambda a: a["ready"] is True and a["queue_active"] >= 3),
            ("queue list", "/api/queue", lambda a: len(a["items"]) >= self.MAX_PENDING),
        ]
        with self.srv.app.queue._lock:
            for label, path, holds in readers:
                with self.subTest(label):
                    answer = self.srv.request("GET", path, timeout=3)
                    self.assertEqual(answer.status, 200)
                    self.assertTrue(holds(answer.json()), answer.body[:200])

    def test_ffmpeg_runs_are_capped_and_voice_presets_are_made_once(self):
        # (label, concurrent calls, the request, ffmpeg runs expected, runs that must meet)
        rows = [
            (
                "first calls of the voice speakers list",
                20,
                lambda: self.srv.get("/api/harnoval/voice/speakers"),
                len(VOICE_PRESETS),
                0,
            ),
            ("later calls find the presets made", 20, lambda: self.srv.get("/api/harnoval/voice/speakers"), 0, 0),
            (
                "retouch operations at once",
                6,
                lambda: self.srv.post("/api/brisquel/remove-bg", {"image": b64(picture_png("x", 1, 16, 16))}),
                6,
                self.MAX_FFMPEG,
            ),
        ]
        for label, count, call, runs, meet in rows:
            with self.subTest(label):
                before = len(self.fake.started())
                # runs wait for each other rather than a fixed time, so a slow machine overlaps them too;
                # a retouch call may wait as long as that takes (its own short bound, which refuses
                # the last ones once runs are slow, is shown in test_pixel_bounds)
                with self.fake.meeting(meet, DEADLINE / 6) if meet else contextlib.nullcontext(), mock.patch(
                    "pelmar.routes.brisquel.MEDIA_WAIT_SECONDS", DEADLINE
                ):
                    answers = at_once([call] * count)
                self.assertEqual([a.status for a in answers], [200] * count)
                self.assertEqual(len(self.fake.started()) - before, runs)
        presets = self.srv.get("/api/harnoval/voice/speakers").json()["voice_presets"]
        self.assertEqual(len(presets), len(VOICE_PRESETS))
        self.assertEqual(self.fake.most_at_once(), self.MAX_FFMPEG, "runs overlap, up to the cap")
        voices = self.srv.data_dir / "voices"
        self.assertEqual(
            sorted(p.name for p in voices.iterdir()),
            sorted(f"preset_{p[0]}.wav" for p in VOICE_PRESETS),
            "no partial files are left",
        )


def closed_after(sock: socket.socket, trickle: bytes = b"", limit: float = 10.0) -> float:
    """Seconds until the server closes the connection, sending `trickle` every 50 ms."""
    started = time.monotonic()
    sock.settimeout(0.05)
    while time.monotonic() - started < limit:
        try:
            if trickle:
                sock.sendall(trickle)
            if not sock.recv(65536):
                break
        except socket.timeout:
            continue
        except OSError:  # reset or broken pipe: closed as well
            break
    return time.monotonic() - started


def send_body(sock: socket.socket, head: bytes, size: int):
    """Sends a request head and `size` bytes of body, as a plain client sends all of its
    request before it reads the answer; the error that stopped it (the server closed), if any."""
    chunk = b"x" * 65536
    try:
        sock.sendall(head)
        while size > 0:
            sock.sendall(chunk[: min(size, len(chunk))])
            size -= min(size, len(chunk))
    except OSError as err:
        return err
    return None


def answer_on(sock: socket.socket):
    """The next answer read off a connection: (status, headers, JSON body), or the error that
    came instead of it (a connection reset)."""
    reader = sock.makefile("rb")
    try:
        answer = http.client.HTTPResponse(sock)
        answer.fp = reader
        answer.begin()
        return answer.status, {k.lower(): v for k, v in answer.getheaders()}, json.loads(answer.read())
    except (OSError, http.client.HTTPException) as err:
        return err


class ConnectionBoundsTest(unittest.TestCase):
    """Idle and trickling clients cannot hold the server: a bound on open connections and a
    deadline for each request head (both small here)."""

    def test_the_request_head_has_one_deadline(self):
        srv = LiveServer(head_seconds=0.4)
        self.addCleanup(srv.close)
        head = f"GET /api/app-status HTTP/1.1\r\nHost: {srv.host_header}\r\n".encode()
        # (label, bytes sent at once, bytes sent every 50 ms after them)
        rows = [
            ("a client that sends nothing", b"", b""),
            ("a request line and then nothing", head, b""),
            ("a header byte every 50 ms", head + b"X-Slow: ", b"a"),
            ("a kept-alive connection left idle", head + b"\r\n", b""),
        ]
        for label, first, trickle in rows:
            with self.subTest(label):
                sock = srv.connect()
                self.addCleanup(sock.close)
                sock.sendall(first)
                if first.endswith(b"\r\n\r\n"):
                    self.assertIn(b"200 OK", sock.recv(65536))
                took = closed_after(sock, trickle)
                self.assertGreater(took, 0.3)
                self.assertLess(took, 2.0, "closed at the deadline, however the bytes trickle")
        self.assertEqual(srv.get("/api/app-status").status, 200)

    def test_a_client_that_stops_sending_or_reading_frees_its_connection(self):
        """Past the head, each read of a body and each write of an answer has the idle bound
        (small here): a body that stops halfway, or an answer the client never reads, ends
        the connection once it runs out."""
        srv = LiveServer()
        self.addCleanup(srv.close)
        (srv.dist_dir / "assets" / "large.js").write_bytes(b"x" * (32 * 1024 * 1024))
        self.enterContext(mock.patch.object(handler_module.StudioHandler, "idle_seconds", 0.5))
        put = (
            f"PUT /api/settings HTTP/1.1\r\nHost: {srv.host_header}\r\n{CLIENT_HEADER}: {CLIENT_VALUE}\r\n"
            "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n{"
        )
        rows = [
            ("a body that stops halfway", put.encode()),
            ("an answer never read", f"GET /assets/large.js HTTP/1.1\r\nHost: {srv.host_header}\r\n\r\n".encode()),
        ]
        for label, request in rows:
            with self.subTest(label):
                sock = socket.socket()
                self.addCleanup(sock.close)
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)  # the answer fills it at once
                sock.settimeout(DEADLINE)
                sock.connect((srv.address, srv.port))
                sock.sendall(request)
                started = time.monotonic()
                wait_for(lambda: srv.server.connections.open_count() == 1, what="the server to take the connection")
                wait_for(lambda: srv.server.connections.open_count() == 0, what=f"{label} to end its connection")
                took = time.monotonic() - started
                self.assertGreater(took, 0.4, "not before the bound")
                self.assertLess(took, DEADLINE / 2)
        self.assertEqual(srv.get("/api/app-status").status, 200)

    def test_a_refused_body_on_a_kept_alive_connection_is_answered_not_reset(self):
        """A body the server will not read (over what it reads away, or chunked) is answered
        with its reason and "Connection: close" while the client is still sending; then the
        server reads and drops what still comes until the client is done, so the client sends
        its whole request and reads the answer, and the close never resets the connection. A
        refused body it reads away leaves the connection open for the next request."""
        mib = 1024 * 1024
        read_away = 4 * mib  # what the server reads of a refused body (its bound, small here)
        bound = mock.patch.object(handler_module, "_DRAIN_LIMIT", read_away)
        bound.start()
        self.addCleanup(bound.stop)
        srv = LiveServer(max_upload_bytes=mib)
        self.addCleanup(srv.close)
        host = srv.host_header

        def head(path, length=None, chunked=False):
            framing = "Transfer-Encoding: chunked" if chunked else f"Content-Length: {length}"
            return (
                f"POST {path} HTTP/1.1\r\nHost: {host}\r\n{CLIENT_HEADER}: {CLIENT_VALUE}\r\n"
                f"Content-Type: application/json\r\n{framing}\r\n\r\n"
            ).encode()

        over = read_away + 8 * mib
        # (label, request head, body bytes sent, status, words of the reason, connection kept)
        rows = [
            ("over what is read away", head("/api/settings", over), over, 413, "2 MiB", False),
            ("far over it", head("/api/queue/image", 40 * mib), 40 * mib, 413, "2 MiB", False),
            ("chunked", head("/api/settings", chunked=True), 2 * mib, 411, "Content-Length", False),
            ("read away", head("/api/settings", 3 * mib), 3 * mib, 413, "2 MiB", True),
        ]
        for label, request, size, status, reason, kept in rows:
            with self.subTest(label):
                sock = srv.connect()
                self.addCleanup(sock.close)
                sock.sendall(f"GET /api/app-status HTTP/1.1\r\nHost: {host}\r\n\r\n".encode())
                self.assertEqual(answer_on(sock)[0], 200, "the connection is a kept-alive one")
                self.assertIsNone(send_body(sock, request, size), "the whole request is taken")
                got = answer_on(sock)
                self.assertIsInstance(got, tuple, f"the answer, not {got!r}")
                self.assertEqual(got[0], status)
                self.assertIn(reason, got[2]["detail"])
                if not kept:
                    self.assertEqual(got[1].get("connection"), "close")
                    self.assertEqual(sock.recv(1), b"", "then the server's end is closed, not reset")
                else:
                    sock.sendall(f"GET /api/app-status HTTP/1.1\r\nHost: {host}\r\n\r\n".encode())
                    self.assertEqual(answer_on(sock)[0], 200, "the connection serves the next request")
        self.assertEqual(srv.get("/api/app-status").status, 200)

    def test_an_idle_connection_still_being_taken_in_gives_way_too(self):
        """A connection over the limit that comes while the loop is still parking the idle
        ones is not refused: they are idle as soon as they are handed to the loop."""
        srv = LiveServer(max_connections=2, head_seconds=5)
        self.addCleanup(srv.close)
        loop = srv.server.loop
        parking, release = threading.Event(), threading.Event()
        park = loop._park

        def held_park(conn):
            parking.set()
            release.wait(DEADLINE)
            park(conn)

        self.enterContext(mock.patch.object(loop, "_park", held_park))
        self.addCleanup(release.set)
        idle = [srv.connect() for _ in range(2)]
        wait_for(lambda: parking.is_set() and srv.server.connections.open_count() == 2, what="the loop to park one")
        answers = []
        asking = threading.Thread(target=lambda: answers.append(srv.get("/api/queue").status))
        asking.start()
        wait_for(lambda: answers or loop._claims == 1, what="the new connection to be answered or let in")
        release.set()
        asking.join(DEADLINE)
        self.assertEqual(answers, [200], "the oldest idle connection gives way")
        idle[0].settimeout(DEADLINE)
        self.assertEqual(idle[0].recv(1), b"", "it is closed")
        for sock in idle:
            sock.close()

    def test_connections_over_the_limit_are_answered_busy(self):
        srv = LiveServer(max_connections=4, head_seconds=5)
        self.addCleanup(srv.close)
        streams = [srv.events(), srv.events()]  # half the limit at most
        self.addCleanup(lambda: [s.close() for s in streams])
        third = srv.events()  # the oldest stream gives way to it
        self.addCleanup(third.close)
        wait_for(streams[0].ended, what="the oldest stream to be closed")
        streams[0].close()
        streams[0] = third
        self.assertEqual(srv.get("/api/queue").status, 200, "the page still finds room for its requests")
        # A connection counts until its thread has finished, a moment after its answer.
        wait_for(lambda: srv.server.connections.open_count() == 2, what="only the streams to be open")
        idle = [srv.connect() for _ in range(2)]
        wait_for(lambda: srv.server.connections.open_count() == 4, what="the idle connections to be taken in")
        self.assertEqual(srv.get("/api/queue").status, 200, "the oldest idle connection gives way")
        idle[0].settimeout(DEADLINE)
        self.assertEqual(idle[0].recv(1), b"", "it is closed")
        for sock in idle:
            sock.close()
        wait_for(lambda: srv.server.connections.open_count() == 2, what="only the streams to be open")
        # Connections whose requests are coming do not give way: then a new one is answered busy.
        sending = [srv.connect() for _ in range(2)]
        passed = srv.server.loop.passed
        for sock in sending:
            sock.sendall(f"GET /api/queue HTTP/1.1\r\nHost: {srv.host_header}\r\n".encode())
        # Each is read, and waited for aside from the loop, for the rest of its head.
        wait_for(lambda: srv.server.loop.passed >= passed + 2, what="the sending connections to be read")
        busy = srv.get("/api/queue")
        self.assertEqual((busy.status, busy.json()["detail"]), (503, "The server is busy: too many open connections"))
        streams[0].wait_log("connection limit reached (4 open)")
        srv.connect().close()  # the host's readiness probe only connects: that still succeeds
        for sock in sending:
            sock.close()
        wait_for(lambda: srv.get("/api/queue").status == 200, what="a request to get through again")

        def queued():
            # The GET's own connection may still count for a moment after its answer.
            answer = srv.post("/api/queue/image", {"prompt": "after", "aspect_ratio": "1:1"})
            return answer.json() if answer.status == 200 else None

        item = wait_for(queued, what="a job to be taken again")
        streams[1].wait_status(item["id"], ("complete",))


if __name__ == "__main__":
    unittest.main()
