"""Hostile inputs: each is refused with a clear status and "detail", and nothing is written
outside the data folder."""
import json
import os
import unittest

from pelmar.media.picture import picture_png
from pelmar.tests.support import LiveServer, make_video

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


class HostileInputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv = LiveServer(max_upload_bytes=64 * 1024)
        cls.srv.app.tokens.save("keep-me-secret")
        clip = make_video(cls.srv.root / "clip.mp4")
        cls.video = cls.srv.upload("/api/upload/video", "clip.mp4", clip.read_bytes(), "video/mp4").json()["path"]
        clip.unlink()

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


if __name__ == "__main__":
    unittest.main()
