"""Hostile inputs: each is refused with a clear status and "detail", and nothing is written
outside the data folder."""
import base64
import json
import os
import struct
import subprocess
import threading
import tracemalloc
import unittest
import zlib
from unittest import mock

from pelmar.catalog.catalogues import VOICE_PRESETS
from pelmar.media import ffmpeg
from pelmar.media.picture import picture_png
from pelmar.tests.support import DEADLINE, FakeFfmpeg, LiveServer, make_video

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
    ("edit reference", "POST", "/api/lofte-edit/queue",
     {"video_path": "{video}", "prompt": "x", "ref_image_path": "generations/../../x.png"}, 400),
    ("foley video", "POST", "/api/harnoval/foley/generate", {"video_path": "uploads/../settings.json"}, 400),
    ("voice reference", "POST", "/api/harnoval/voice/save",
     {"name": "x", "type": "clone", "reference_audio_path": "voices/../../secrets/civitai_token"}, 400),
    ("music reference", "POST", "/api/harnoval/music/generate", {"reference_audio_path": "/dev/zero"}, 400),
    ("retouch load", "POST", "/api/brisquel/load", {"filename": "../settings.json"}, 400),
    ("retouch source", "POST", "/api/brisquel/upscale", {"source_filename": "/etc/hosts", "target": "HD"}, 400),
    ("enhance source", "POST", "/api/queue/video-enhance", {"source_video_id": "..\\..\\x.mp4"}, 400),
    ("table key", "GET", "/api/brisquel/luts/..%2F..%2Fsettings", None, 400),
    ("installed style key", "DELETE", "/api/civitai/installed/..%2F..%2Fsettings", None, 400),
    ("saved voice id", "PATCH", "/api/harnoval/voice/saved/..%2Fvoices", {"name": "x"}, 404),
    ("page file", "GET", "/%2e%2e/%2e%2e/etc/passwd", None, 404),
]

# --- pictures that claim more than they hold ---------------------------------------------------

def png_chunk(kind: bytes, body: bytes) -> bytes:
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png_claiming(width: int, height: int) -> bytes:
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(b"")) + png_chunk(b"IEND", b""))


def jpeg_claiming(width: int, height: int) -> bytes:
    frame = struct.pack(">BHHB", 8, height, width, 3) + b"\x01\x22\x00\x02\x11\x01\x03\x11\x01"
    scan = b"\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00"
    return (b"\xff\xd8\xff\xc0" + struct.pack(">H", 2 + len(frame)) + frame
            + b"\xff\xda" + struct.pack(">H", 2 + len(scan)) + scan + b"\x00" * 8 + b"\xff\xd9")


def gif_claiming(width: int, height: int) -> bytes:
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0, 0, 0)
            + b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x02\x02\x4c\x01\x00\x3b")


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
    ("smart select", lambda srv, data: srv.post("/api/brisquel/smart-select", {
        "image_b64": b64(data), "points": [[4, 4]], "point_labels": [1]})),
    ("background removal", lambda srv, data: srv.post("/api/brisquel/remove-bg", {"image": b64(data)})),
]
SIGNATURES = {"png": b"\x89PNG\r\n\x1a\n", "jpeg": b"\xff\xd8\xff", "gif": b"GIF89a", "webp": b"RIFF"}


class HostileInputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv = LiveServer(max_upload_bytes=64 * 1024)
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

    @classmethod
    def tearDownClass(cls):
        cls.srv.close()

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

    def test_the_page_origins_are_allowed(self):
        for origin in ("ostrelo://main", f"http://localhost:{self.srv.port}", "http://127.0.0.1:5173"):
            with self.subTest(origin):
                pre = self.srv.request("OPTIONS", "/api/queue/image", headers={
                    "Origin": origin, "Access-Control-Request-Method": "POST",
                    "Access-Control-Request-Headers": "content-type"})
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
            ("unknown ratio", "/api/queue/image", json.dumps({"prompt": "x", "aspect_ratio": "7:3"}).encode(),
             "application/json", 400),
            ("image field not a picture", "/api/brisquel/remove-bg", json.dumps({"image": "aGVsbG8="}).encode(),
             "application/json", 400),
            ("multipart without boundary", "/api/upload/image", png, "multipart/form-data", 400),
        ]
        for label, path, raw, ctype, status in cases:
            with self.subTest(label):
                self.assertRefused(self.srv.request("POST", path, raw=raw, content_type=ctype), status)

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

    def picture_cases(self):
        """(label, picture, status): the size bombs claim 30000 x 30000 in a hundred bytes."""
        cases = [("empty file", b"", 400),
                 ("png size bomb", png_claiming(30000, 30000), 413),
                 ("jpeg size bomb", jpeg_claiming(30000, 30000), 413),
                 ("gif size bomb", gif_claiming(30000, 30000), 413),
                 ("webp size bomb", WEBP_BOMB, 413),
                 ("png one side too long", png_claiming(20000, 8), 413),
                 ("png zero size", png_claiming(0, 24), 400),
                 ("jpeg zero size", jpeg_claiming(32, 0), 400),
                 ("gif zero size", gif_claiming(0, 0), 400),
                 ("webp zero size", WEBP_EMPTY, 400)]
        for fmt, sound in self.pictures.items():
            cases += [(f"{fmt} header cut short", sound[:20], 400),
                      (f"{fmt} cut in half", sound[:len(sound) // 2], 400),
                      (f"{fmt} last byte missing", sound[:-1], 400),
                      (f"{fmt} signature then junk", junk_after(SIGNATURES[fmt]), 400)]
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
        for url in ("javascript:alert(1)", "file:///etc/passwd", "ms-settings:", "http:", "//evil.example"):
            with self.subTest(url):
                self.assertRefused(self.srv.post("/api/open-external", {"url": url}), 400)
        self.assertEqual(self.srv.opened, [])
        self.assertEqual(self.srv.post("/api/open-external", {"url": "https://example.org/x"}).status, 200)
        self.assertEqual(self.srv.opened, ["https://example.org/x"])
        self.assertRefused(self.srv.post("/api/settings", {"output_dir": "relative/dir"}), 400)

    def test_the_token_is_never_sent_or_logged_and_only_the_user_reads_it(self):
        lines = []
        self.srv.app.hub.publish = lambda t, d, _orig=self.srv.app.hub.publish: (lines.append(json.dumps(d)), _orig(t, d))
        try:
            self.srv.post("/api/civitai/token", {"token": "s3cr3t-value"})
            for path in ("/api/civitai/token", "/api/settings", "/api/system/check-deps"):
                self.assertNotIn(b"s3cr3t", self.srv.get(path).body)
        finally:
            del self.srv.app.hub.publish
        self.assertFalse(any("s3cr3t" in line for line in lines))
        token_file = self.srv.data_dir / "secrets" / "civitai_token"
        self.assertEqual(os.stat(token_file).st_mode & 0o777, 0o600)
        self.assertEqual(os.stat(token_file.parent).st_mode & 0o777, 0o700)

    def test_zz_nothing_was_written_outside_the_data_folder(self):
        self.assertEqual(sorted(os.listdir(self.srv.root)), ["data"])


class BusyServerTest(unittest.TestCase):
    """Many clients at once: waiting jobs and ffmpeg children are bounded, the readiness poll
    and the queue list never wait on job work, and one-time preparations run once."""
    MAX_PENDING = 3
    MAX_FFMPEG = 2

    @classmethod
    def setUpClass(cls):
        # Long steps keep submitted jobs waiting; the fake ffmpeg shows every run it makes.
        cls.srv = LiveServer(step_seconds=30, max_pending_jobs=cls.MAX_PENDING,
                             max_media_processes=cls.MAX_FFMPEG)
        cls.fake = FakeFfmpeg(cls.srv.root / "fake-ffmpeg", seconds=0.3)
        cls.fake_path = mock.patch.object(ffmpeg, "ffmpeg_path", return_value=str(cls.fake.path))
        cls.fake_path.start()

    @classmethod
    def tearDownClass(cls):
        cls.fake_path.stop()
        cls.srv.close()

    def all_at_once(self, count, call):
        answers = [None] * count
        threads = [threading.Thread(target=lambda i=i: answers.__setitem__(i, call())) for i in range(count)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(DEADLINE)
        return answers

    def test_waiting_jobs_are_bounded_and_readers_never_wait_on_job_work(self):
        submit = lambda: self.srv.post("/api/queue/image", {"prompt": "busy", "aspect_ratio": "1:1"})
        answers = [submit() for _ in range(self.MAX_PENDING + 3)]
        refused = [a for a in answers if a.status == 429]
        self.assertGreaterEqual(len(refused), 2)
        self.assertIn("queue is full", refused[0].json()["detail"])
        waiting = [i for i in self.srv.get("/api/queue").json()["items"] if i["status"] == "pending"]
        self.assertEqual(len(waiting), self.MAX_PENDING)
        self.srv.app.vram_used_gb = 3.1  # as after a flush
        self.assertEqual(submit().status, 429)
        self.assertEqual(self.srv.app.vram_used_gb, 3.1, "a refused job loads no model")
        self.assertEqual(self.srv.request("DELETE", f"/api/queue/{waiting[0]['id']}").status, 200)
        self.assertEqual(submit().status, 200, "a freed place takes a job again")

        # (label, path, what the answer must hold) while job work holds the queue lock.
        readers = [("readiness", "/api/app-status", lambda a: a["ready"] is True and a["queue_active"] >= 3),
                   ("queue list", "/api/queue", lambda a: len(a["items"]) >= self.MAX_PENDING)]
        with self.srv.app.queue._lock:
            for label, path, holds in readers:
                with self.subTest(label):
                    answer = self.srv.request("GET", path, timeout=3)
                    self.assertEqual(answer.status, 200)
                    self.assertTrue(holds(answer.json()), answer.body[:200])

    def test_ffmpeg_runs_are_capped_and_voice_presets_are_made_once(self):
        # (label, concurrent calls, the request, ffmpeg runs expected)
        rows = [("first calls of the voice speakers list", 20,
                 lambda: self.srv.get("/api/harnoval/voice/speakers"), len(VOICE_PRESETS)),
                ("later calls find the presets made", 20,
                 lambda: self.srv.get("/api/harnoval/voice/speakers"), 0),
                ("retouch operations at once", 6,
                 lambda: self.srv.post("/api/brisquel/remove-bg", {"image": b64(picture_png("x", 1, 16, 16))}), 6)]
        for label, count, call, runs in rows:
            with self.subTest(label):
                before = len(self.fake.started())
                answers = self.all_at_once(count, call)
                self.assertEqual([a.status for a in answers], [200] * count)
                self.assertEqual(len(self.fake.started()) - before, runs)
        presets = self.srv.get("/api/harnoval/voice/speakers").json()["voice_presets"]
        self.assertEqual(len(presets), len(VOICE_PRESETS))
        self.assertEqual(self.fake.most_at_once(), self.MAX_FFMPEG, "runs overlap, up to the cap")
        voices = self.srv.data_dir / "voices"
        self.assertEqual(sorted(p.name for p in voices.iterdir()), sorted(f"preset_{p[0]}.wav" for p in VOICE_PRESETS),
                         "no partial files are left")


if __name__ == "__main__":
    unittest.main()
