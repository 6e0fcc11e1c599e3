"""The job life cycle seen through the event stream: order, outputs, cancel, failures; and
the queue list's text, kept between changes."""
import base64
import json
import threading
import unittest
from unittest import mock

from pelmar.jobs import queue as queue_module
from pelmar.jobs.markers import OOM_ERROR
from pelmar.jobs.queue import JobQueue
from pelmar.media.png import decode_png, encode_png
from pelmar.tests.support import LiveJobsCase, LiveServer, lavfi, make_video, mean_rgb, raw_frame, run_ffprobe, wait_for


def ffprobe(path):
    return run_ffprobe(path, "-show_entries", "stream=codec_type,codec_name,pix_fmt:format=duration", "-of", "compact")


def collapsed(statuses):
    """The statuses a job went through, each once per stretch."""
    return [s for i, s in enumerate(statuses) if i == 0 or statuses[i - 1] != s]


class QueueLifeCycleTest(LiveJobsCase):
    def test_image_job_runs_in_order_to_a_decodable_picture(self):
        item = self.submit("/api/queue/image", {"prompt": "a red kite", "aspect_ratio": "9:16", "seed": 11})
        self.assertEqual(item["status"], "pending")
        done = self.events.wait_status(item["id"], ("complete", "failed"))
        self.assertEqual(done["status"], "complete", done["error"])
        self.assertEqual(
            collapsed(self.events.statuses(item["id"])), ["pending", "image_loading", "image_generating", "complete"]
        )
        steps = [
            e["data"]["progress"].get("step")
            for e in self.events.of_type("item_updated", item["id"])
            if e["data"]["status"] == "image_generating"
        ]
        self.assertEqual(steps, sorted(steps))
        self.assertTrue(
            any("preview_b64" in e["data"]["progress"] for e in self.events.of_type("item_updated", item["id"])),
            "a preview went out while it ran",
        )
        self.assertIsNotNone(done["progress"].get("total_time"))
        name = done["image_url"].rsplit("/", 1)[1]
        listed = self.srv.get("/api/outputs").json()["outputs"]
        self.assertEqual(listed[0]["filename"], name, "newest output first")
        self.assertEqual(listed[0]["prompt"], "a red kite")
        png = self.srv.get(done["image_url"])
        self.assertEqual(png.headers["content-type"], "image/png")
        width, height, channels, pixels = decode_png(png.body)
        self.assertEqual((width, height), (768, 1344))
        self.assertGreater(len(set(pixels[::997])), 10, "a picture, not a flat fill")
        again = self.submit("/api/queue/image", {"prompt": "a red kite", "aspect_ratio": "9:16", "seed": 11})
        second = self.events.wait_status(again["id"], ("complete",))
        self.assertEqual(self.srv.get(second["image_url"]).body, png.body, "same prompt and seed, same picture")
        self.assertEqual(self.srv.request("DELETE", f"/api/outputs/{name}").status, 200)
        self.assertNotIn(name, [o["filename"] for o in self.srv.get("/api/outputs").json()["outputs"]])
        self.assertEqual(self.srv.get(done["image_url"]).status, 404)

    def test_a_seed_runs_as_sent_up_to_the_largest_exact_one(self):
        for sent in (0, 2**53 - 1, "42"):
            with self.subTest(sent=sent):
                item = self.submit("/api/queue/image", {"prompt": "a red kite", "aspect_ratio": "1:1", "seed": sent})
                self.assertEqual(item["seed"], int(sent))

    def test_each_kept_output_is_listed_and_announced_once(self):
        """Queued jobs and the retouch results answered at once both tell the page of their file and its record."""
        png = base64.b64encode(encode_png(16, 16, bytes(16 * 16 * 3))).decode()
        retouch = self.srv.post("/api/brisquel/save", {"image_b64": png, "instruction": "keep"})
        self.assertEqual(retouch.status, 200, retouch.body)
        item = self.submit("/api/harnoval/voice/generate", {"text": "one two"})
        done = self.events.wait_status(item["id"], ("complete", "failed"))
        self.assertEqual(done["status"], "complete", done["error"])
        listed = {o["filename"]: o for o in self.srv.get("/api/outputs").json()["outputs"]}
        for name, kind, mode in (
            (retouch.json()["filename"], "image", "brisquel"),
            (done["audio_url"].rsplit("/", 1)[1], "audio", "harnoval"),
        ):
            with self.subTest(name):
                announced = [e["data"] for e in self.events.of_type("output_ready") if e["data"]["filename"] == name]
                # The whole record as listed, so the page need not read the list for it.
                self.assertEqual(announced, [listed[name]])
                self.assertEqual((listed[name]["type"], listed[name]["mode"]), (kind, mode))

    def test_video_job_gives_a_playable_mp4_with_ranges(self):
        item = self.submit(
            "/api/queue/video",
            {"source_image_id": "", "video_prompt": "surf", "duration": 1, "fps": 12, "aspect_ratio": "16:9"},
        )
        done = self.events.wait_status(item["id"], ("complete", "failed"))
        self.assertEqual(done["status"], "complete", done["error"])
        phases = [e["data"]["progress"].get("phase") for e in self.events.of_type("item_updated", item["id"])]
        for phase in ("video_loading", "video_stage1", "video_decode", "video_encoding"):
            self.assertIn(phase, phases)
        # The finished item leaves the last phase whole, not at the step it began with.
        self.assertEqual(done["progress"]["phase"], "video_encoding")
        self.assertEqual(done["progress"]["step"], done["progress"]["total_steps"])
        path = self.srv.app.outputs.path_of(done["video_url"].rsplit("/", 1)[1])
        probe = ffprobe(path)
        self.assertIn("codec_name=h264", probe)
        self.assertIn("pix_fmt=yuv420p", probe)
        self.assertIn("codec_name=aac", probe)
        whole = self.srv.get(done["video_url"])
        self.assertEqual(whole.headers["content-type"], "video/mp4")
        self.assertLess(whole.body.find(b"moov"), whole.body.find(b"mdat"), "index before data (+faststart)")
        size = len(whole.body)
        for header, status, expect in [
            ("bytes=0-99", 206, (0, 99)),
            ("bytes=100-", 206, (100, size - 1)),
            ("bytes=-10", 206, (size - 10, size - 1)),
            (f"bytes={size}-", 416, None),
            ("bytes=5-1", 416, None),
        ]:
            with self.subTest(header):
                part = self.srv.get(done["video_url"], headers={"Range": header})
                self.assertEqual(part.status, status)
                if expect:
                    self.assertEqual(part.headers["content-range"], f"bytes {expect[0]}-{expect[1]}/{size}")
                    self.assertEqual(part.body, whole.body[expect[0] : expect[1] + 1])
                else:
                    self.assertEqual(part.headers["content-range"], f"bytes */{size}")

    def test_video_runs_from_the_first_frame_to_the_last(self):
        def flat(rgb):
            return encode_png(64, 64, bytes(rgb) * 64 * 64)

        first = self.srv.upload("/api/upload/image", "a.png", flat((220, 30, 30))).json()
        last = self.srv.upload("/api/upload/image", "b.png", flat((30, 30, 220))).json()
        item = self.submit(
            "/api/queue/video",
            {
                "source_image_id": first["upload_id"],
                "video_prompt": "turn blue",
                "last_frame_image_id": last["upload_id"],
                "duration": 1,
                "fps": 12,
                "aspect_ratio": "1:1",
            },
        )
        done = self.events.wait_status(item["id"], ("complete", "failed"))
        self.assertEqual(done["status"], "complete", done["error"])
        path = self.srv.app.outputs.path_of(done["video_url"].rsplit("/", 1)[1])

        def frame_at(args):
            return mean_rgb(raw_frame(path, before=args))

        r, _, b = frame_at([])
        self.assertGreater(r, b + 80, "starts on the first frame")
        r, _, b = frame_at(["-sseof", "-0.1"])
        self.assertGreater(b, r + 80, "ends on the last frame")

    def test_cancel_pending_and_running_jobs(self):
        slow = {"status": "image_generating"}

        def long_job(job):
            for _ in range(2000):
                yield slow
            return {}

        running = self.srv.app.queue.submit("image", {"prompt": "long"}, long_job)
        pending = self.submit("/api/queue/image", {"prompt": "waits", "aspect_ratio": "1:1"})
        self.events.wait_status(running["id"], ("image_generating",))
        self.assertEqual(self.srv.request("DELETE", f"/api/queue/{pending['id']}").status, 200)
        self.assertEqual(self.events.wait_status(pending["id"], ("cancelled",))["status"], "cancelled")
        self.assertEqual(self.srv.request("DELETE", f"/api/queue/{running['id']}").status, 200)
        self.events.wait_status(running["id"], ("cancelled",))
        again = self.srv.request("DELETE", f"/api/queue/{running['id']}")
        self.assertEqual(again.status, 409)
        self.assertIn("cancelled", again.json()["detail"])
        self.assertEqual(self.srv.request("DELETE", "/api/queue/job_nope").status, 404)
        self.assertNotIn("image_generating", self.events.statuses(pending["id"]))

    def test_finished_jobs_carry_no_preview(self):
        """Neither the last event of a finished job nor the queue list keeps its preview picture."""

        # The job to cancel runs on a server of long steps, so it is still running when the
        # cancel comes, however slow the machine.
        slow = LiveServer(step_seconds=1.0)
        self.addCleanup(slow.close)
        slow_events = slow.events()
        self.addCleanup(slow_events.close)

        def previews(events, item):
            return [e["data"]["progress"] for e in events.of_type("item_updated", item["id"])]

        def stopped(item):
            wait_for(lambda: any("preview_b64" in p for p in previews(slow_events, item)), what="a preview")
            self.assertEqual(slow.request("DELETE", f"/api/queue/{item['id']}").status, 200)

        cases = [
            ("complete", "a lighthouse", self.srv, self.events, None),
            ("failed", "a moth [[fail:Broken]]", self.srv, self.events, None),
            ("cancelled", "a slow tide", slow, slow_events, stopped),
        ]
        for status, prompt, srv, events, meddle in cases:
            with self.subTest(status):
                answer = srv.post("/api/queue/image", {"prompt": prompt, "aspect_ratio": "1:1"})
                self.assertEqual(answer.status, 200, answer.body)
                item = answer.json()
                if meddle:
                    meddle(item)
                done = events.wait_status(item["id"], ("complete", "failed", "cancelled"))
                self.assertEqual(done["status"], status)
                shown = previews(events, item)
                self.assertTrue(any("preview_b64" in p for p in shown), "it had a preview while running")
                self.assertNotIn("preview_b64", done["progress"])
                listed = {i["id"]: i for i in srv.get("/api/queue").json()["items"]}[item["id"]]
                self.assertEqual(listed["status"], status)
                self.assertNotIn("preview_b64", listed["progress"])

    def test_failure_markers(self):
        cases = [("[[fail:Disk full]] a cat", "Disk full"), ("a dog [[oom]]", OOM_ERROR)]
        for prompt, error in cases:
            with self.subTest(prompt):
                item = self.submit("/api/queue/image", {"prompt": prompt, "aspect_ratio": "1:1"})
                done = self.events.wait_status(item["id"], ("complete", "failed"))
                self.assertEqual((done["status"], done["error"]), ("failed", error))
                self.assertIn("image_generating", self.events.statuses(item["id"]), "fails while running")
        self.assertIn("vram guard", OOM_ERROR.lower(), "the page's memory alert looks for these words")
        after = self.submit("/api/queue/image", {"prompt": "fine", "aspect_ratio": "1:1"})
        self.assertEqual(
            self.events.wait_status(after["id"], ("complete", "failed"))["status"],
            "complete",
            "the worker survives failed jobs",
        )

    def test_video_kinds_transform_real_sources(self):
        clip = make_video(self.srv.root / "src.mp4", seconds=1.0)
        upload = self.srv.upload("/api/upload/video", "src.mp4", clip.read_bytes(), "video/mp4").json()
        video, sound = ["video_loading", "video_generating"], ["audio_loading", "audio_generating"]
        cases = [
            (
                "/api/velunt/queue",
                {"video_path": upload["path"], "preset": "night_city", "trim_start": 0.2, "trim_end": 0.8},
                "velunt",
                "velunt_progress",
                video,
                0.6,
            ),
            (
                "/api/lofte-edit/queue",
                {"video_path": upload["path"], "prompt": "fog"},
                "lofte_edit",
                "lofte_edit_progress",
                video,
                1.0,
            ),
            (
                "/api/queue/video-interp",
                {"source_video_id": upload["filename"], "slow_motion": 2},
                "quimbel_interp",
                "velunt_progress",
                video,
                2.0,
            ),
            (
                "/api/harnoval/foley/generate",
                {"video_path": upload["path"], "prompt": "rain"},
                "harnoval",
                "audio_generating",
                sound,
                1.0,
            ),
        ]
        for path, body, mode, phase, running, seconds in cases:
            with self.subTest(path):
                item = self.submit(path, body)
                done = self.events.wait_status(item["id"], ("complete", "failed"))
                self.assertEqual((done["status"], done["mode"]), ("complete", mode), done["error"])
                self.assertIn(
                    phase, [e["data"]["progress"].get("phase") for e in self.events.of_type("item_updated", item["id"])]
                )
                self.assertEqual(collapsed(self.events.statuses(item["id"])), ["pending", *running, "complete"])
                out = self.srv.app.outputs.path_of(done["video_url"].rsplit("/", 1)[1])
                info = self.srv.get(f"/api/video-info?path=generations/{out.name}").json()
                self.assertAlmostEqual(info["duration"], seconds, delta=0.25)

    def test_audio_uploads_in_video_containers(self):
        """Audio in an MP4 with a video brand, and a browser recording in WebM, count as audio."""
        root = self.srv.root
        cases = [("tone.mp4", ["-c:a", "aac", "-f", "mp4"], ".m4a"), ("rec.webm", ["-c:a", "libopus"], ".wav")]
        for name, codec, ext in cases:
            with self.subTest(name):
                path = root / name
                lavfi(path, "sine=duration=0.5", *codec)
                answer = self.srv.upload("/api/upload/audio", name, path.read_bytes())
                self.assertEqual(answer.status, 200, answer.body)
                self.assertTrue(answer.json()["filename"].endswith(ext))
        clip = make_video(root / "moving.mp4", seconds=0.5)
        self.assertEqual(
            self.srv.upload("/api/upload/audio", "moving.mp4", clip.read_bytes()).status,
            400,
            "a real video is not taken as audio",
        )

    def test_sound_jobs_write_wav(self):
        item = self.submit("/api/harnoval/music/generate", {"prompt": "drums", "duration": 5, "bpm": 100})
        done = self.events.wait_status(item["id"], ("complete", "failed"))
        self.assertEqual(done["status"], "complete", done["error"])
        audio = self.srv.get(done["audio_url"])
        self.assertEqual(audio.headers["content-type"], "audio/wav")
        self.assertEqual(audio.body[:4] + audio.body[8:12], b"RIFFWAVE")
        self.assertIn("duration=5.0", ffprobe(self.srv.app.outputs.path_of(done["audio_url"].rsplit("/", 1)[1])))


class QueueListTextTest(unittest.TestCase):
    """The list's JSON text is kept between changes and never outlives one."""

    def setUp(self):
        self.queue = JobQueue(lambda kind, data: None, 0, lambda level, message: None)
        self.addCleanup(self.queue.stop)

    def gated_job(self):
        """A job that takes one step each time its gate is opened."""
        gate = threading.Semaphore(0)

        def run(job):
            for step in (1, 2):
                gate.acquire()
                yield {
                    "status": "image_generating",
                    "progress": {"step": step, "total_steps": 2, "preview_b64": f"PREVIEW{step}"},
                }
            gate.acquire()
            return {"image_url": "/api/outputs/done.png"}

        return gate, run

    def assert_text_is_current(self):
        # Both read while the queue is held still: its worker may change the list between two reads.
        with self.queue._lock:
            text = self.queue.items_json()
            items = self.queue.items()
        self.assertEqual(json.loads(text), {"items": items})
        self.assertIs(self.queue.items_json(), text, "no change, no new text")
        return json.loads(text)["items"]

    def wait_item(self, job_id, check):
        return wait_for(lambda: check(self.queue.get(job_id)), what=f"a change of {job_id}")

    def test_every_change_shows_in_the_next_text(self):
        self.assertEqual(self.assert_text_is_current(), [])
        gate, run = self.gated_job()
        first = self.queue.submit("image", {"prompt": "first"}, run)
        second = self.queue.submit("image", {"prompt": "second"}, self.gated_job()[1])
        self.assertEqual([i["status"] for i in self.assert_text_is_current()], ["pending", "pending"])
        gate.release()
        self.wait_item(first["id"], lambda i: i["progress"].get("step") == 1)
        self.assertEqual(self.assert_text_is_current()[0]["progress"]["preview_b64"], "PREVIEW1")
        gate.release()
        self.wait_item(first["id"], lambda i: i["progress"].get("step") == 2)
        self.assertEqual(self.assert_text_is_current()[0]["progress"]["step"], 2)
        self.queue.cancel(second["id"])
        self.assertEqual(self.assert_text_is_current()[1]["status"], "cancelled")
        gate.release()
        self.wait_item(first["id"], lambda i: i["status"] == "complete")
        done = self.assert_text_is_current()[0]
        self.assertEqual(done["image_url"], "/api/outputs/done.png")
        self.assertNotIn("preview_b64", done["progress"])

    def test_forgotten_jobs_leave_the_text(self):
        with mock.patch.object(queue_module, "KEEP_FINISHED", 1):
            ids = []
            for n in range(3):
                gate, run = self.gated_job()
                for _ in range(3):
                    gate.release()
                ids.append(self.queue.submit("image", {"prompt": f"job {n}"}, run)["id"])
                self.assertIn(ids[-1], [i["id"] for i in self.assert_text_is_current()])
                wait_for(
                    lambda: self.queue.get(ids[-1])["status"] == "complete" and not self.queue.running,
                    what="the job to finish and be filed",
                )
            wait_for(lambda: [i["id"] for i in self.queue.items()] == ids[-1:], what="old jobs to be forgotten")
            self.assertEqual([i["id"] for i in self.assert_text_is_current()], ids[-1:])


if __name__ == "__main__":
    unittest.main()
