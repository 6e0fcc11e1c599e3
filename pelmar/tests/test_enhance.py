"""Enhance: image enhance and upscale answered at once with a real PNG, and the video chain's
jobs, each taking the previous one's output by its file name."""
import base64
import unittest

from pelmar.media.png import decode_png, encode_png
from pelmar.tests.support import LiveJobsCase, make_video, probe


def gradient(width, height):
    return encode_png(
        width, height, bytes((x * 7 + y * 3) % 256 for y in range(height) for x in range(width) for _ in range(3))
    )


class ImageEnhanceTest(LiveJobsCase):
    def test_every_source_gives_a_real_larger_png_and_a_kept_output(self):
        png = gradient(64, 48)
        output = self.srv.app.outputs.add_bytes(png, "img_enhance_1.png", {"mode": "image"})["filename"]
        dropped = self.srv.upload("/api/upload/image", "drop.png", png, "image/png").json()["filename"]
        sources = [
            ("a gallery image", {"source_filename": output}),
            ("a dropped upload", {"source_filename": dropped}),
            ("an upload's data address", {"image_b64": "data:image/png;base64," + base64.b64encode(png).decode()}),
            ("bare base64", {"image_b64": base64.b64encode(png).decode()}),
        ]
        operations = [
            ("/api/brisquel/upscale", {"target": "HD"}, (1920, 1440)),
            ("/api/brisquel/upscale", {"target": "2K"}, (2560, 1920)),
            ("/api/brisquel/enhance", {"strength": 7}, (64, 48)),
        ]

        def listed():
            return {o["filename"]: o for o in self.srv.get("/api/outputs").json()["outputs"]}

        for label, source in sources:
            for path, extra, size in operations:
                with self.subTest(label, operation=path, **extra):
                    answer = self.srv.post(path, {**source, **extra})
                    self.assertEqual(answer.status, 200, answer.body[:200])
                    result = base64.b64decode(answer.json()["result_b64"])
                    width, height, _, pixels = decode_png(result)
                    self.assertEqual((width, height), size)
                    if path.endswith("enhance"):
                        self.assertNotEqual(pixels, decode_png(png)[3], "detail was added")
                    kept = listed()[answer.json()["filename"]]
                    self.assertEqual((kept["type"], kept["mode"]), ("image", "brisquel"))
                    self.assertEqual(self.srv.get(f"/api/outputs/{kept['filename']}").body, result)
        big = base64.b64encode(gradient(2400, 20)).decode()
        answer = self.srv.post("/api/brisquel/upscale", {"image_b64": big, "target": "HD"})
        self.assertEqual(
            decode_png(base64.b64decode(answer.json()["result_b64"]))[:2],
            (2400, 20),
            "a picture already past the target keeps its size",
        )


class VideoChainTest(LiveJobsCase):
    def test_enhance_upscale_and_interpolation_chain_on_each_others_output(self):
        source = self.upload_video(seconds=1.0)
        enhanced = self.run_job("/api/queue/video-enhance", {"source_video_id": source["filename"], "strength": 9})
        first = enhanced["video_url"].rsplit("/", 1)[1]
        upscaled = self.run_job(
            "/api/queue/video-upscale", {"source_video_id": first, "preset": "precise", "target_height": 1080}
        )
        second = upscaled["video_url"].rsplit("/", 1)[1]
        interpolated = self.run_job("/api/queue/video-interp", {"source_video_id": second, "target_fps": 48})
        modes = [item["mode"] for item in (enhanced, upscaled, interpolated)]
        self.assertEqual(modes, ["quimbel", "quimbel_upscale", "quimbel_interp"])
        found = [probe(self.output_path(item["video_url"])) for item in (enhanced, upscaled, interpolated)]
        sizes = [(f["video"]["width"], f["video"]["height"]) for f in found]
        self.assertEqual(sizes, [(160, 120), (1440, 1080), (1440, 1080)])
        self.assertEqual([f["video"]["r_frame_rate"] for f in found], ["24/1", "24/1", "48/1"])
        frames = [int(f["video"]["nb_read_frames"]) for f in found]
        self.assertAlmostEqual(frames[2], 2 * frames[1], delta=2, msg="the frame rate doubled over the same time")
        self.assertAlmostEqual(found[2]["duration"], found[1]["duration"], delta=0.1)

    def test_upscale_and_interpolation_settings(self):
        source = self.upload_video(seconds=1.0, size="320x240")
        cases = [
            (
                "upscale to the source's size",
                "/api/queue/video-upscale",
                {"preset": "strong", "target_height": 0},
                (320, 240),
                "24/1",
                1.0,
            ),
            (
                "upscale to 2K",
                "/api/queue/video-upscale",
                {"preset": "precise", "target_height": 1440},
                (1920, 1440),
                "24/1",
                1.0,
            ),
            ("upscale below the source", "/api/queue/video-upscale", {"target_height": 120}, (320, 240), "24/1", 1.0),
            (
                "slow motion alone keeps the rate",
                "/api/queue/video-interp",
                {"slow_motion": 2},
                (320, 240),
                "24/1",
                2.0,
            ),
            (
                "slow motion and a rate",
                "/api/queue/video-interp",
                {"slow_motion": 4, "target_fps": 60},
                (320, 240),
                "60/1",
                4.0,
            ),
        ]
        for label, path, body, size, rate, seconds in cases:
            with self.subTest(label):
                done = self.run_job(path, {"source_video_id": source["filename"], **body})
                found = probe(self.output_path(done["video_url"]))
                self.assertEqual((found["video"]["width"], found["video"]["height"]), size)
                self.assertEqual(found["video"]["r_frame_rate"], rate)
                self.assertAlmostEqual(found["duration"], seconds, delta=0.2)
        picture = self.srv.upload("/api/upload/image", "p.png", gradient(8, 8)).json()["filename"]
        # Its header says MP4, then the index and frames are gone.
        head = make_video(self.srv.root / "whole.mp4", seconds=0.2).read_bytes()[:32]
        damaged = self.srv.upload("/api/upload/video", "cut.mp4", head + bytes(4096), "video/mp4").json()
        refused = [
            ("interpolation with nothing to do", "/api/queue/video-interp", {}, 400),
            ("an unknown upscale preset", "/api/queue/video-upscale", {"preset": "wild"}, 400),
            ("a picture as the source", "/api/queue/video-enhance", {"source_video_id": picture}, 400),
            (
                "slow motion of a damaged video",
                "/api/queue/video-interp",
                {"source_video_id": damaged["filename"], "slow_motion": 2},
                422,
            ),
        ]
        for label, path, body, status in refused:
            with self.subTest(label):
                answer = self.srv.post(path, {"source_video_id": source["filename"], **body})
                self.assertEqual(answer.status, status, answer.body)
                self.assertTrue(answer.json()["detail"])


if __name__ == "__main__":
    unittest.main()
