"""The editor workspace's generations against the real server: a clip for a gap of the asked
length and kind, a prompt for a gap, a new take of an asset with its thumbnail, each checked with
ffprobe; waiting on the queue (failure, cancel); and refusals of ids and paths from the page."""
import json
import threading
import unittest
from pathlib import Path

from pelmar.media.picture import picture_png
from pelmar.tests.support import (
    LiveServerCase,
    editor_media,
    lavfi,
    make_tone,
    make_video,
    multipart,
    paths_not_given_out,
    probe,
    run_ffprobe,
    wait_for,
)

FRAME = 1 / 30


def picture(path) -> dict:
    """The codec and size of a still picture, as ffprobe reads it."""
    out = run_ffprobe(path, "-show_entries", "stream=codec_name,width,height", "-of", "json")
    return json.loads(out)["streams"][0]


class GenerateCase(LiveServerCase):
    """One server with a video, a picture and a sound among its outputs, and an upload
    imported into the editor."""

    CONFIG = {"step_seconds": 0.01}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        root, outputs = cls.srv.root, cls.srv.app.outputs
        outputs.add(
            make_video(root / "a.mp4", seconds=1.2),
            "vid_harbour.mp4",
            {"mode": "video", "prompt": "boats in the harbour"},
        )
        outputs.add_bytes(picture_png("still", 3, 200, 100), "img_wide.png", {"mode": "image"})
        outputs.add(make_tone(root / "tone.wav"), "aud_tone.wav", {"mode": "harnoval"})
        cls.paths = {name: item["path"] for name, item in editor_media(cls.srv).items()}

    def ok(self, answer):
        self.assertEqual(answer.status, 200, answer.body[:300])
        return answer.json()

    def output_names(self):
        return {o["filename"] for o in self.ok(self.srv.get("/api/outputs"))["outputs"]}

    def listed_paths(self):
        return [m["path"] for m in self.ok(self.srv.get("/api/fiskarel/media"))["media"]]

    def project(self, assets):
        return self.ok(self.srv.post("/api/fiskarel/projects", {"name": "Cut", "data": {"assets": assets}}))["id"]

    def assert_refused(self, path, cases):
        """Each (name, body, status) is refused with a detail, and no file is made."""
        before = self.output_names()
        for name, body, status in cases:
            with self.subTest(name):
                answer = self.srv.post(path, body)
                self.assertEqual(answer.status, status, answer.body[:200])
                self.assertTrue(answer.json()["detail"])
        self.assertEqual(self.output_names(), before)


class ImportTest(GenerateCase):
    def test_uploaded_names_are_shown_as_plain_base_names(self):
        data = self.srv.app.outputs.path_of("img_wide.png").read_bytes()
        cases = [
            ("..\\..\\evil/My Holiday.png", "My Holiday.png"),
            ("C:still.png", "still.png"),  # a drive-relative Windows path
            ("...hidden.png", "hidden.png"),
            ("a\x85b\x1b[31m.png", "ab[31m.png"),  # C0 and C1 controls
            ("photo\u202egnp.exe", "photognp.exe"),  # a right-to-left override
            ("caf\u00e9 \u2014 take 2.png", "caf\u00e9 \u2014 take 2.png"),
            ("x" * 300 + ".png", "x" * 120),
        ]
        for sent, shown in cases:
            with self.subTest(sent=sent):
                raw, ctype = multipart(files={"file": (sent, data, "image/png")})
                item = self.ok(self.srv.request("POST", "/api/fiskarel/import-media", raw=raw, content_type=ctype))[
                    "media"
                ][0]
                self.assertEqual(item["name"], shown)
                self.assertRegex(Path(item["path"]).name, r"^up_[0-9a-f]{16}\.png$")
        for sent in ("", "/", "..", "\u202e"):
            with self.subTest(sent=sent):
                raw, ctype = multipart(files={"file": (sent, data, "image/png")})
                item = self.ok(self.srv.request("POST", "/api/fiskarel/import-media", raw=raw, content_type=ctype))[
                    "media"
                ][0]
                self.assertEqual(item["name"], Path(item["path"]).name)  # the stored name stands in

    def test_sound_in_a_video_container_is_listed_as_sound(self):
        made = {}
        for name, source, args in (
            ("voice.webm", "sine=duration=1.5", ["-c:a", "libopus"]),
            ("voice.mp4", "sine=duration=1.5", ["-c:a", "aac"]),
            ("clip.webm", "testsrc=size=160x120:duration=1", ["-c:v", "libvpx-vp9"]),
        ):
            made[name] = lavfi(self.srv.root / name, source, *args)
        for name, kind in (("voice.webm", "audio"), ("voice.mp4", "audio"), ("clip.webm", "video")):
            with self.subTest(name):
                raw, ctype = multipart(files={"files": (name, made[name].read_bytes(), "application/octet-stream")})
                item = self.ok(self.srv.request("POST", "/api/fiskarel/import-media", raw=raw, content_type=ctype))[
                    "media"
                ][0]
                self.assertEqual((item["name"], item["type"]), (name, kind))
                self.assertIn(item, self.ok(self.srv.get("/api/fiskarel/media"))["media"])
                if kind == "audio":
                    self.assertAlmostEqual(item["duration"], 1.5, delta=0.1)
        # The video copy of a sound is not left behind.
        self.assertEqual(len(list((self.srv.data_dir / "uploads").glob("*.webm"))), 1)


class GapGenerateTest(GenerateCase):
    def test_a_gap_gets_a_real_file_of_its_length_and_mode(self):
        cases = [("text-to-video", 2.5, "video"), ("image-to-video", 0.3, "video"), ("text-to-image", 4.0, "image")]
        for mode, seconds, kind in cases:
            with self.subTest(mode=mode, seconds=seconds):
                answer = self.ok(
                    self.srv.post(
                        "/api/fiskarel/gap-generate",
                        {"prompt": "  fog over the quay  ", "mode": mode, "duration": seconds, "project_id": ""},
                    )
                )
                path = Path(answer["path"])
                self.assertEqual((answer["name"], answer["type"]), (path.name, kind))
                self.assertIn(answer["path"], self.listed_paths())  # so the render takes it
                self.assertEqual(self.srv.get("/api/outputs/" + path.name).status, 200)
                found = probe(path) if kind == "video" else {"video": picture(path)}
                self.assertEqual(
                    (found["video"]["width"], found["video"]["height"]), (answer["width"], answer["height"])
                )
                self.assertAlmostEqual(answer["duration"], seconds, delta=FRAME)
                if kind == "video":
                    self.assertAlmostEqual(found["duration"], seconds, delta=FRAME)
                    self.assertAlmostEqual(int(found["video"]["nb_read_frames"]) * FRAME, seconds, delta=FRAME)
                    self.assertIn("audio", found)
                else:
                    self.assertEqual(found["video"]["codec_name"], "png")
                    self.assertEqual(self.srv.app.outputs.get(path.name)["prompt"], "fog over the quay")

    def test_the_generation_takes_its_turn_in_the_queue(self):
        pid = self.project([])
        answer = self.ok(
            self.srv.post(
                "/api/fiskarel/gap-generate",
                {"prompt": "a lighthouse", "mode": "text-to-video", "duration": 1, "project_id": pid},
            )
        )
        item = next(i for i in self.ok(self.srv.get("/api/queue"))["items"] if i["prompt"] == "a lighthouse")
        self.assertEqual((item["mode"], item["status"]), ("video", "complete"))
        self.assertTrue(item["video_url"].endswith("/" + answer["name"]))

    def test_a_failed_or_cancelled_generation_is_answered_as_such(self):
        failed = self.srv.post(
            "/api/fiskarel/gap-generate",
            {"prompt": "storm [[fail:Out of ideas]]", "mode": "text-to-video", "duration": 1},
        )
        self.assertEqual((failed.status, failed.json()["detail"]), (500, "Out of ideas"))

        # A job ahead of it holds the worker, so the gap's job waits until it is cancelled.
        hold = threading.Event()
        self.srv.app.queue.submit("image", {}, lambda job: _held(hold))
        answers = []
        asking = threading.Thread(
            target=lambda: answers.append(
                self.srv.post(
                    "/api/fiskarel/gap-generate", {"prompt": "waiting shot", "mode": "text-to-image", "duration": 1}
                )
            )
        )
        asking.start()
        try:
            waiting = wait_for(
                lambda: next((i for i in self.srv.app.queue.items() if i["prompt"] == "waiting shot"), None),
                what="the gap's job",
            )
            self.ok(self.srv.request("DELETE", f"/api/queue/{waiting['id']}"))
        finally:
            hold.set()
            asking.join(30)
        self.assertEqual((answers[0].status, answers[0].json()["detail"]), (409, "Generation cancelled"))

    def test_refusals(self):
        good = {"prompt": "fog", "mode": "text-to-video", "duration": 1, "project_id": ""}
        self.assert_refused(
            "/api/fiskarel/gap-generate",
            [
                ("blank prompt", {**good, "prompt": "   "}, 400),
                ("no duration", {**good, "duration": None}, 400),
                ("zero duration", {**good, "duration": 0}, 400),
                ("negative duration", {**good, "duration": -2}, 400),
                ("endless duration", {**good, "duration": 1e9}, 400),
                ("duration as text", {**good, "duration": "1; rm"}, 400),
                ("unknown mode", {**good, "mode": "text-to-sound"}, 400),
                ("mode as a list", {**good, "mode": ["text-to-video"]}, 400),
                ("project id climbing out", {**good, "project_id": "../../settings"}, 400),
                ("unknown project", {**good, "project_id": "proj_0123456789abcdef"}, 404),
            ],
        )


def _held(release: threading.Event):
    while not release.wait(0.01):
        yield {"status": "image_generating"}
    return {}


class GapSuggestTest(GenerateCase):
    def suggest(self, body):
        return self.ok(self.srv.post("/api/fiskarel/gap-suggest", body))["prompt"]

    def test_the_prompt_comes_from_the_words_and_the_clips_around_the_gap(self):
        upload = make_video(self.srv.root / "drop.mp4", seconds=1).read_bytes()
        raw, ctype = multipart(files={"files": ("Sunrise Walk.mp4", upload, "video/mp4")})
        imported = self.ok(self.srv.request("POST", "/api/fiskarel/import-media", raw=raw, content_type=ctype))[
            "media"
        ][0]["path"]
        harbour = self.paths["vid_harbour.mp4"]

        both = self.suggest({"context": "  a gull   lands ", "before_clip_path": harbour, "after_clip_path": imported})
        self.assertTrue(
            both.startswith("a gull lands, continuing from boats in the harbour, leading into Sunrise Walk,"), both
        )
        self.assertTrue(
            self.suggest({"context": "", "before_clip_path": harbour, "after_clip_path": imported}).startswith(
                "A bridging shot from boats in the harbour to Sunrise Walk,"
            )
        )
        self.assertTrue(
            self.suggest({"context": "   ", "after_clip_path": harbour}).startswith(
                "A lead-in to boats in the harbour,"
            )
        )

    def test_paths_the_server_did_not_give_out_are_never_described(self):
        relative = ("generations/vid_harbour.mp4", "../outputs/vid_harbour.mp4")
        for path in paths_not_given_out(self.srv, "vid_harbour.mp4", *relative):
            with self.subTest(path=path):
                prompt = self.suggest({"context": "", "before_clip_path": path, "after_clip_path": path})
                self.assertTrue(prompt.startswith("An establishing shot"), prompt)

    def test_failures_and_wrong_fields(self):
        failed = self.srv.post("/api/fiskarel/gap-suggest", {"context": "[[fail:Writer is asleep]]"})
        self.assertEqual((failed.status, failed.json()["detail"]), (500, "Writer is asleep"))
        for body in ({"context": 5}, {"context": "", "before_clip_path": ["/etc/passwd"]}):
            with self.subTest(body=body):
                self.assertEqual(self.srv.post("/api/fiskarel/gap-suggest", body).status, 400)


class RetakeTest(GenerateCase):
    def retake(self, pid, asset_id, prompt="a new take"):
        return self.srv.post("/api/fiskarel/retake", {"asset_id": asset_id, "prompt": prompt, "project_id": pid})

    def test_a_retake_is_a_new_file_of_the_assets_kind_and_length_with_a_thumbnail(self):
        assets = [
            # (asset as saved, kind of the take, its length, its width / height)
            ({"id": "asset-1-1", "type": "video", "path": self.paths["vid_harbour.mp4"]}, "video", 1.2, 4 / 3),
            ({"id": "asset-1-2", "type": "image", "path": self.paths["img_wide.png"]}, "image", None, 2.0),
            ({"id": "asset-1-3", "type": "audio", "path": self.paths["aud_tone.wav"]}, "audio", 3.0, None),
            # Not a file of ours: the saved numbers say what to make, and the path is never opened.
            (
                {
                    "id": "asset-1-4",
                    "type": "video",
                    "path": "/etc/passwd",
                    "duration": 2,
                    "width": 720,
                    "height": 1280,
                },
                "video",
                2.0,
                9 / 16,
            ),
            # The file's own kind counts, not what the document claims.
            ({"id": "asset-1-5", "type": "image", "path": self.paths["vid_harbour.mp4"]}, "video", 1.2, 4 / 3),
        ]
        pid = self.project([a for a, *_ in assets])
        for asset, kind, seconds, shape in assets:
            with self.subTest(asset=asset["id"]):
                take = self.ok(self.retake(pid, asset["id"]))
                path = Path(take["path"])
                self.assertNotIn(take["path"], [a["path"] for a, *_ in assets])
                self.assertIn(take["path"], self.listed_paths())
                self.assertEqual(take["url"], "/api/outputs/" + path.name)
                self.assertEqual(self.srv.get(take["url"]).status, 200)
                listed = next(
                    m for m in self.ok(self.srv.get("/api/fiskarel/media"))["media"] if m["path"] == take["path"]
                )
                self.assertEqual(listed["type"], kind)
                found = probe(path) if kind != "image" else {"video": picture(path)}
                if seconds is not None:
                    self.assertAlmostEqual(found["duration"], seconds, delta=0.05)
                if shape is not None:
                    self.assertAlmostEqual(found["video"]["width"] / found["video"]["height"], shape, delta=0.1)

                thumbnail = self.srv.get(take["thumbnail"])
                self.assertEqual(thumbnail.status, 200)
                self.assertTrue(thumbnail.headers["content-type"].startswith("image/"))
                small = self.srv.root / ("thumb-" + asset["id"])
                small.write_bytes(thumbnail.body)
                self.assertEqual(picture(small)["width"], 320)
                # Served with the other files, but neither a gallery output nor pool media.
                name = take["thumbnail"].rsplit("/", 1)[1]
                self.assertNotIn(name, self.output_names())
                self.assertFalse(any(p.endswith(name) for p in self.listed_paths()))

    def test_a_failed_retake_says_why(self):
        pid = self.project([{"id": "asset-2-1", "type": "image", "path": self.paths["img_wide.png"]}])
        failed = self.retake(pid, "asset-2-1", "[[fail:The model is not installed]]")
        self.assertEqual((failed.status, failed.json()["detail"]), (500, "The model is not installed"))

    def test_refusals(self):
        pid = self.project(
            [
                {"id": "asset-3-1", "type": "text", "path": ""},
                {"id": "asset-3-3", "type": ["video"]},
                {"id": "asset-3-2", "type": "image", "path": self.paths["img_wide.png"]},
            ]
        )
        good = {"asset_id": "asset-3-2", "prompt": "again", "project_id": pid}
        self.assert_refused(
            "/api/fiskarel/retake",
            [
                ("asset id climbing out", {**good, "asset_id": "../../settings"}, 400),
                ("asset id with a separator", {**good, "asset_id": "a/b"}, 400),
                ("asset id as a number", {**good, "asset_id": 5}, 400),
                ("no asset id", {**good, "asset_id": ""}, 400),
                ("blank prompt", {**good, "prompt": "  "}, 400),
                ("no project", {**good, "project_id": ""}, 400),
                ("project id climbing out", {**good, "project_id": "../fiskarel/projects"}, 400),
                ("unknown project", {**good, "project_id": "proj_0123456789abcdef"}, 404),
                ("asset not saved yet", {**good, "asset_id": "asset-9-9"}, 404),
                ("asset that is a title", {**good, "asset_id": "asset-3-1"}, 400),
                ("asset of no kind", {**good, "asset_id": "asset-3-3"}, 400),
            ],
        )


if __name__ == "__main__":
    unittest.main()
