"""The choices the page offers are taken and honoured: ratios give pictures and clips of
that shape, a first frame gives its own shape, the sound operations and lengths are taken."""
import unittest

from pelmar.catalog.catalogues import ASPECT_RATIOS
from pelmar.media.png import encode_png, png_size
from pelmar.tests.support import LiveJobsCase, ffmpeg, raw_frame, run_ffprobe


def shape(key):
    w, h = key.split(":")
    return int(w) / int(h)


def off_by(width, height, key):
    """How far a size is from a ratio, as a fraction (sizes keep to whole blocks of pixels)."""
    return abs(width / height / shape(key) - 1)


def video_size(path):
    out = run_ffprobe(path, "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of", "csv=p=0")
    w, h = out.strip().split(",")
    return int(w), int(h)


class PageOptionsTest(LiveJobsCase):
    STEP_SECONDS = 0.005

    def drop(self, job_id):
        """Only acceptance matters here: the job is cancelled unless it already ended."""
        self.assertIn(self.srv.request("DELETE", f"/api/queue/{job_id}").status, (200, 409))

    def upload_frame(self, width, height):
        data = encode_png(width, height, bytes([90, 140, 200]) * width * height)
        answer = self.srv.upload("/api/upload/image", "frame.png", data, "image/png")
        self.assertEqual(answer.status, 200, answer.body)
        return answer.json()["upload_id"]

    def test_every_listed_ratio_is_a_picture_of_that_shape(self):
        listed = self.srv.get("/api/aspect-ratios").json()["ratios"]
        self.assertEqual(listed, ASPECT_RATIOS)
        for ratio in listed:
            with self.subTest(ratio["key"]):
                self.assertLess(off_by(ratio["width"], ratio["height"], ratio["key"]), 0.02)
                done = self.run_job("/api/queue/image", {"prompt": "dunes", "aspect_ratio": ratio["key"]})
                self.assertEqual(done["aspect_ratio"], ratio["key"])
                size = png_size(self.output_path(done["image_url"]).read_bytes())
                self.assertEqual(size, (ratio["width"], ratio["height"]))

    def test_text_to_video_keeps_the_chosen_ratio(self):
        for key in ("2:1", "1:2", "9:21", "21:9"):
            with self.subTest(key):
                done = self.run_job(
                    "/api/queue/video",
                    {"source_image_id": "", "video_prompt": "tide", "duration": 1, "fps": 8, "aspect_ratio": key},
                )
                w, h = video_size(self.output_path(done["video_url"]))
                self.assertLess(off_by(w, h, key), 0.03)
                self.assertEqual(max(w, h), 640)

    def test_a_video_without_a_ratio_takes_its_first_frames_shape(self):
        # (frame size, ratio the clip takes); text to video without a ratio stays wide.
        cases = [
            ((360, 640), "9:16"),
            ((1280, 720), "16:9"),
            ((500, 500), "1:1"),
            ((300, 700), "9:21"),
            ((640, 366), "16:9"),
            (None, "16:9"),
        ]
        for frame, key in cases:
            with self.subTest(frame=frame):
                source = self.upload_frame(*frame) if frame else ""
                done = self.run_job(
                    "/api/queue/video", {"source_image_id": source, "video_prompt": "", "duration": 1, "fps": 8}
                )
                self.assertEqual(done["aspect_ratio"], key)
                w, h = video_size(self.output_path(done["video_url"]))
                self.assertLess(off_by(w, h, key), 0.03)
        chosen = self.run_job(
            "/api/queue/video",
            {"source_image_id": self.upload_frame(360, 640), "duration": 1, "fps": 8, "aspect_ratio": "1:1"},
        )
        self.assertEqual(chosen["aspect_ratio"], "1:1", "a chosen ratio wins over the frame's shape")

    def test_camera_movements_move_the_view(self):
        # Brightness grows to the right and downwards: where the view goes shows in the mean
        # of a frame, how far it zooms in shows in the spread.
        w, h = 320, 180
        pixels = bytes(v for y in range(h) for x in range(w) for v in [int(255 * (x / w + y / h) / 2)] * 3)
        source = self.srv.upload("/api/upload/image", "ramp.png", encode_png(w, h, pixels), "image/png").json()

        def frame(path, seek):
            raw = raw_frame(path, "-vf", "format=gray", before=seek, pix_fmt="gray")
            mean = sum(raw) / len(raw)
            return mean, (sum((v - mean) ** 2 for v in raw[::7]) / len(raw[::7])) ** 0.5

        cases = [
            ("static", lambda a, b: abs(a[0] - b[0]) < 3 and abs(a[1] - b[1]) < 3),
            ("dolly right", lambda a, b: b[0] > a[0] + 8),
            ("dolly left", lambda a, b: b[0] < a[0] - 8),
            ("jib down", lambda a, b: b[0] > a[0] + 8),
            ("jib up", lambda a, b: b[0] < a[0] - 8),
            ("dolly in", lambda a, b: b[1] < a[1] * 0.85),
            ("zoom out", lambda a, b: b[1] > a[1] * 1.2),
        ]
        for movement, moved in cases:
            with self.subTest(movement):
                done = self.run_job(
                    "/api/queue/video",
                    {"source_image_id": source["upload_id"], "duration": 1, "fps": 8, "camera_movement": movement},
                )
                path = self.output_path(done["video_url"])
                first, last = frame(path, []), frame(path, ["-sseof", "-0.2"])
                self.assertTrue(moved(first, last), f"first {first}, last {last}")
        refused = self.srv.post(
            "/api/queue/video", {"source_image_id": "", "video_prompt": "x", "camera_movement": "barrel roll"}
        )
        self.assertEqual(refused.status, 400, "a movement the server cannot make is refused, not ignored")

    def test_styles_of_an_unknown_model_are_the_default_models(self):
        unknown = self.srv.get("/api/styles?model=flux-legacy")
        self.assertEqual(unknown.status, 200, unknown.body)
        self.assertEqual(unknown.json(), self.srv.get("/api/styles?model=z-image").json())

    def test_music_operations_and_lengths(self):
        track = self.srv.upload(
            "/api/harnoval/upload-audio",
            "ref.wav",
            ffmpeg("-f", "lavfi", "-i", "sine=duration=1", "-f", "wav", "-").stdout,
            "audio/wav",
        ).json()["path"]
        base = {
            "prompt": "warm synth pads",
            "lyrics": "",
            "genre": "",
            "duration": 10,
            "key": "",
            "time_signature": "4/4",
            "vocal_language": "en",
            "enhance_prompt": True,
            "instrumental": False,
        }
        with_track = {**base, "reference_audio_path": track}
        cases = [
            ("generate", {**base, "music_mode": "generate"}, 200),
            ("generate from a track", {**with_track, "music_mode": "generate"}, 200),
            ("cover", {**with_track, "music_mode": "cover", "cover_strength": 0.8}, 200),
            ("repaint", {**with_track, "music_mode": "repaint", "repainting_start": 2, "repainting_end": 6.5}, 200),
            ("repaint open end", {**with_track, "music_mode": "repaint", "repainting_start": 0}, 200),
            ("lego", {**with_track, "music_mode": "lego"}, 200),
            ("extract", {**with_track, "music_mode": "extract"}, 200),
            ("complete", {**with_track, "music_mode": "complete"}, 200),
            ("eight minutes", {**base, "music_mode": "generate", "duration": 480, "bpm": 240}, 200),
            ("past eight minutes", {**base, "music_mode": "generate", "duration": 485}, 400),
            ("an operation without a track", {**base, "music_mode": "extract"}, 400),
            (
                "repaint ending before it starts",
                {**with_track, "music_mode": "repaint", "repainting_start": 5, "repainting_end": 4},
                400,
            ),
            ("unknown operation", {**base, "music_mode": "remix"}, 400),
        ]
        for label, body, status in cases:
            with self.subTest(label):
                answer = self.srv.post("/api/harnoval/music/generate", body)
                self.assertEqual(answer.status, status, answer.body)
                if status == 200:
                    self.drop(answer.json()["id"])


if __name__ == "__main__":
    unittest.main()
