"""The API contract table driven against a running server."""
import base64
import os
import re
import unittest

from pelmar import routes
from pelmar.media.picture import picture_png
from pelmar.tests import contract_rows
from pelmar.tests.contract_rows import ROWS
from pelmar.tests.contract_rows import fiskarel as fiskarel_rows
from pelmar.tests.contract_rows.placeholders import storyboard_names
from pelmar.tests.support import LiveServer, lavfi, make_video
from pelmar.web.router import HttpError, Router


def lookup(value, dotted):
    for piece in re.findall(r"[^.\[\]]+|\[\d+\]", dotted):
        if piece.startswith("["):
            value = value[int(piece[1:-1])]
        else:
            value = value[piece]
    return value


def fill(value, names):
    if isinstance(value, str):
        return re.sub(r"\{([a-z_0-9]+)\}", lambda m: str(names[m.group(1)]), value)
    if isinstance(value, list):
        return [fill(v, names) for v in value]
    if isinstance(value, dict):
        return {k: fill(v, names) for k, v in value.items()}
    return value


class ContractTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Jobs queued by the rows must not run long: the worker stays busy with a slow first job.
        cls.srv = LiveServer(step_seconds=0.02)
        srv, root = cls.srv, cls.srv.root
        png = picture_png("fixture", 1, 64, 48)
        wav = lavfi(root / "tone.wav", "sine=duration=1")
        cls.files = {
            "png": (png, "image/png"),
            "mp4": (make_video(root / "clip.mp4").read_bytes(), "video/mp4"),
            "wav": (wav.read_bytes(), "audio/wav"),
        }
        image = srv.upload("/api/upload/image", "photo.png", png, "image/png").json()
        video = srv.upload("/api/upload/video", "clip.mp4", *cls.files["mp4"]).json()
        audio = srv.upload("/api/upload/audio", "tone.wav", *cls.files["wav"]).json()
        out = srv.app.outputs.add_bytes(png, "img_fixture_1.png", {"mode": "image", "prompt": "fixture"}, ["seed: 1"])
        spare = srv.app.outputs.add_bytes(png, "img_fixture_2.png", {"mode": "image"})
        video_out = srv.app.outputs.add_bytes(cls.files["mp4"][0], "vid_fixture_1.mp4", {"mode": "video"})
        voices = [
            srv.post("/api/harnoval/voice/save", {"name": n, "type": "design", "voice_description": "low"}).json()
            for n in ("a", "b")
        ]
        for name in ("Ink Poster", "Rust Film"):
            srv.post("/api/civitai/download", {"name": name, "civitai_id": 1, "trigger_words": []})
        # A long job keeps the worker busy, so the next one stays pending until cancelled.
        srv.app.queue.submit("image", {}, cls._slow_job)
        pending = srv.post("/api/queue/image", {"prompt": "wait", "aspect_ratio": "1:1"}).json()
        cls.names = {
            "png_b64": base64.b64encode(png).decode(),
            "image_id": image["upload_id"],
            "image": image["filename"],
            "image_path": image["path"],
            "video_path": video["path"],
            "video_upload": video["filename"],
            "audio_path": audio["path"],
            "output": out["filename"],
            "spare_output": spare["filename"],
            "output_log": out["log_file"],
            "video_output": video_out["filename"],
            "voice_id": voices[0]["id"],
            "spare_voice_id": voices[1]["id"],
            "pending_job": pending["id"],
            "installed_key": "custom_ink_poster",
            "spare_installed_key": "custom_rust_film",
            "output_dir": str(srv.data_dir / "outputs"),
        }
        editor = [srv.post("/api/fiskarel/projects", {"name": n, "data": None}).json()["id"] for n in ("Cut", "Spare")]
        cls.names.update(
            editor_project=editor[0],
            spare_editor_project=editor[1],
            editor_video=os.path.abspath(srv.app.outputs.path_of(video_out["filename"])),
        )
        started = srv.post("/api/fiskarel/export", fill({"manifest": fiskarel_rows.MANIFEST}, cls.names)).json()
        cls.names["editor_export"] = started["job_id"]
        cls.names.update(storyboard_names(srv.app, out["filename"], video_out["filename"]))

    @staticmethod
    def _slow_job(job):
        for _ in range(100):
            if job.cancel_requested.is_set():
                return {}
            yield {"status": "image_generating"}
        return {}

    @classmethod
    def tearDownClass(cls):
        cls.srv.close()

    def call(self, method, path, body):
        if body == "no body":
            return self.srv.request(method, path)
        if isinstance(body, tuple) and body[0] == "multipart":
            data, ctype = self.files[body[1]]
            return self.srv.upload(path, "file." + body[1], data, ctype, fields=body[2])
        return self.srv.request(method, path, body=body)

    def test_every_row(self):
        """Each endpoint answers with its status and the fields the page reads."""
        for method, path, body, status, fields in ROWS:
            path, body = fill(path, self.names), fill(body, self.names)
            with self.subTest(f"{method} {path}"):
                if path == "/api/events":
                    reader = self.srv.events()
                    self.assertIn(b"text/event-stream", reader.status_line)
                    reader.close()
                    continue
                answer = self.call(method, path, body)
                self.assertEqual(answer.status, status, answer.body[:300])
                if answer.headers.get("content-type", "").startswith("application/json"):
                    data = answer.json()
                    for field in fields:
                        try:
                            lookup(data, field)
                        except (KeyError, IndexError, TypeError):
                            self.fail(f"answer lacks {field}: {str(data)[:300]}")
                else:
                    self.assertFalse(fields, "fields listed for a non-JSON answer")

    def test_every_route_has_a_row(self):
        """A route added without a contract row fails here, so the table stays complete."""
        routes = {(r.method, r.template) for r in self.srv.app.router.routes()}
        covered = set()
        for method, path, *_ in ROWS:
            if path.startswith("/api"):
                route, _ = self.srv.app.router.match(method, fill(path, self.names).split("?")[0])
                covered.add((route.method, route.template))
        self.assertEqual(routes - covered, set())

    def test_rows_live_with_their_area(self):
        """Each route module's rows sit in the rows file of the same name and cover its routes."""
        for area in routes.AREAS:
            name = area.__name__.rsplit(".", 1)[1]
            with self.subTest(name):
                self.assertIn(name, vars(contract_rows), "no rows file for this route module")
                router = Router()
                router.add_table(area.ROUTES, None)
                covered = set()
                for method, path, *_ in getattr(contract_rows, name).ROWS:
                    try:
                        route, _ = router.match(method, fill(path, self.names).split("?")[0])
                    except HttpError:
                        self.fail(f"{method} {path} is not a route of {name}")
                    covered.add((route.method, route.template))
                self.assertEqual({(r.method, r.template) for r in router.routes()} - covered, set())

    def test_answers_the_page_reads_hold_values(self):
        """Beyond presence: the values the page relies on have the right shape."""
        models = self.srv.get("/api/image-models").json()["models"]
        self.assertEqual({m["key"] for m in models}, {"z-image", "klein-9b"})
        keys = [s["key"] for s in self.srv.get("/api/styles").json()["styles"]]
        self.assertIn("default", keys)
        self.assertTrue(any(k.startswith("custom_") for k in keys), "installed styles are listed")
        token = self.srv.post("/api/civitai/token", {"token": "abc123"})
        self.assertNotIn(b"abc123", token.body)
        self.assertEqual(self.srv.get("/api/civitai/token").json(), {"has_token": True})
        page = self.srv.get("/api/civitai/search?q=&cursor=&sort=Newest&nsfw=false").json()
        second = self.srv.get(f"/api/civitai/search?q=&cursor={page['nextCursor']}&sort=Newest&nsfw=false").json()
        self.assertTrue(page["hasMore"])
        self.assertFalse({r["id"] for r in page["results"]} & {r["id"] for r in second["results"]})
        self.assertFalse(any(r["nsfw"] for r in page["results"] + second["results"]))


if __name__ == "__main__":
    unittest.main()
