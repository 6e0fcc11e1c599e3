"""Retexture: the presets the panel offers, restyle and contextual edit jobs that re-encode the
source with its trim, and colour parameters that change the picture as chosen."""
import unittest

from pelmar.media.png import encode_png
from pelmar.tests.support import LiveJobsCase, mean_rgb, probe, raw_frame
from pelmar.tests.test_queue import collapsed


def first_frame(path, x=0, y=0, w=None, h=None) -> bytes:
    """The first frame, or a box of it, as RGB bytes."""
    crop = ["-vf", f"crop={w}:{h}:{x}:{y}"] if w else []
    return raw_frame(path, *crop)


def frame_rgb(path, **box):
    return mean_rgb(first_frame(path, **box))


def phases(events, job_id):
    return collapsed(
        [
            e["data"]["progress"].get("phase")
            for e in events.of_type("item_updated", job_id)
            if e["data"]["status"] not in ("pending", "complete")
        ]
    )


class RetextureTest(LiveJobsCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.presets = cls.srv.get("/api/velunt/presets").json()

    def restyle(self, video_path, **body):
        return {
            "video_path": video_path,
            "preset": "golden_hour",
            "output_fps": 12,
            "trim_start": None,
            "trim_end": None,
            "enable_vision": False,
            "lock_seed": True,
            "control_type": "canny",
            **body,
        }

    def test_presets_come_in_their_categories_and_each_one_restyles(self):
        presets, categories = self.presets["presets"], self.presets["categories"]
        self.assertEqual(presets[0]["category"], categories[0], "the first preset is a card of the first category")
        self.assertEqual({p["category"] for p in presets}, set(categories), "no empty category, no stray one")
        colour_params = [q for p in presets for q in p.get("parameters", []) if q["type"] == "color"]
        self.assertTrue(colour_params, "some preset takes colours")
        source = self.upload_video(seconds=0.5)["path"]
        for preset in presets:
            with self.subTest(preset["key"]):
                done = self.run_job("/api/velunt/queue", self.restyle(source, preset=preset["key"]))
                self.assertEqual(probe(self.output_path(done["video_url"]))["video"]["codec_name"], "h264")

    def test_a_trimmed_restyle_is_a_new_mp4_of_the_trimmed_stretch_at_the_chosen_rate(self):
        upload = self.upload_video(seconds=2.0)
        sources = [
            ("an upload", upload["path"]),
            (
                "a gallery video",
                "generations/"
                + self.output_path(
                    self.run_job("/api/velunt/queue", self.restyle(upload["path"], preset="oil_paint"))["video_url"]
                ).name,
            ),
        ]
        for label, source in sources:
            with self.subTest(label):
                done = self.run_job(
                    "/api/velunt/queue", self.restyle(source, trim_start=0.5, trim_end=1.5, prompt="warm", seed=42)
                )
                self.assertEqual(done["mode"], "velunt")
                self.assertEqual(
                    phases(self.events, done["id"]),
                    ["velunt_loading", "velunt_extracting", "velunt_depth", "velunt_progress", "velunt_assembling"],
                )
                found = probe(self.output_path(done["video_url"]))
                self.assertAlmostEqual(found["duration"], 1.0, delta=0.15)
                self.assertEqual((found["video"]["width"], found["video"]["height"]), (160, 120))
                self.assertEqual(found["video"]["r_frame_rate"], "12/1")
                self.assertEqual(found["audio"]["codec_name"], "aac", "the source's sound is kept")
                played = self.srv.get(done["video_url"], headers={"Range": "bytes=0-1"})
                self.assertEqual((played.status, played.headers["content-type"]), (206, "video/mp4"))
        whole = self.run_job("/api/velunt/queue", self.restyle(upload["path"]))
        self.assertAlmostEqual(
            probe(self.output_path(whole["video_url"]))["duration"],
            2.0,
            delta=0.15,
            msg="untrimmed (null trims) is the whole video",
        )

    def test_the_trim_dialog_finds_length_and_preview_of_both_kinds_of_source(self):
        upload = self.upload_video(seconds=1.5)
        made = self.run_job("/api/velunt/queue", self.restyle(upload["path"]))
        gallery = made["video_url"].rsplit("/", 1)[1]
        for label, ref in [("a gallery video by its bare name", gallery), ("an upload by its path", upload["path"])]:
            with self.subTest(label):
                info = self.srv.get(f"/api/video-info?path={ref}")
                self.assertEqual(info.status, 200, info.body)
                self.assertAlmostEqual(info.json()["duration"], 1.5, delta=0.15)
        preview = self.srv.get(f"/api/outputs/{upload['filename']}")
        self.assertEqual((preview.status, preview.headers["content-type"]), (200, "video/mp4"))

    def test_colour_parameters_are_whole_colours_and_tint_the_video(self):
        source = self.upload_video(seconds=0.3)["path"]
        refused = [
            ("half typed", {"color": "#12"}),
            ("only the sign", {"color": "#"}),
            ("not hex", {"color": "#12G"}),
            ("a name", {"color": "red"}),
            ("a number", {"color": 255}),
            ("too long", {"color": "#1234567"}),
            ("one of two half typed", {"shadows": "#000000", "highlights": "#fff"}),
            ("not a map", ["#ff0000"]),
        ]
        for label, parameters in refused:
            with self.subTest(label):
                preset = "duotone" if "shadows" in parameters else "recolour"
                answer = self.srv.post("/api/velunt/queue", self.restyle(source, preset=preset, parameters=parameters))
                self.assertEqual(answer.status, 400, answer.body)
                self.assertTrue(answer.json()["detail"])
        red = self.run_job(
            "/api/velunt/queue", self.restyle(source, preset="recolour", parameters={"color": "#FF0000"})
        )
        blue = self.run_job(
            "/api/velunt/queue", self.restyle(source, preset="recolour", parameters={"color": "#0000ff"})
        )
        r1, _, b1 = frame_rgb(self.output_path(red["video_url"]))
        r2, _, b2 = frame_rgb(self.output_path(blue["video_url"]))
        self.assertGreater(r1 - b1, r2 - b2 + 30, "the chosen colour tints the video")
        # Without parameters (no card clicked) each colour is its default; a black-to-white duotone is grey.
        for parameters in (None, {"shadows": "#000000", "highlights": "#ffffff"}):
            with self.subTest(parameters=parameters):
                body = self.restyle(source, preset="duotone")
                if parameters is not None:
                    body["parameters"] = parameters
                done = self.run_job("/api/velunt/queue", body)
                r, g, b = frame_rgb(self.output_path(done["video_url"]))
                if parameters is None:
                    self.assertGreater(r, b, "the default highlights are warm")
                else:
                    self.assertLess(max(r, g, b) - min(r, g, b), 6, "black to white stays grey")

    def test_a_contextual_edit_lays_its_reference_over_the_trimmed_video(self):
        source = self.upload_video(seconds=1.0, size="320x240", audio=False)["path"]
        reference = self.srv.upload(
            "/api/upload/image", "ref.png", encode_png(64, 64, bytes([250, 20, 20]) * 64 * 64), "image/png"
        ).json()["path"]
        cases = [
            ("with a reference", {"ref_image_path": reference, "trim_start": 0.2, "trim_end": 0.8}, 0.6),
            ("without one", {"trim_start": None, "trim_end": None}, 1.0),
        ]
        boxes = {}
        for label, extra, seconds in cases:
            with self.subTest(label):
                done = self.run_job(
                    "/api/lofte-edit/queue", {"video_path": source, "prompt": "snow", "seed": 42, **extra}
                )
                self.assertEqual(done["mode"], "lofte_edit")
                self.assertEqual(
                    collapsed(self.events.statuses(done["id"])),
                    ["pending", "video_loading", "video_generating", "complete"],
                )
                self.assertEqual(
                    phases(self.events, done["id"]),
                    [
                        "lofte_edit_loading",
                        "lofte_edit_extracting",
                        "lofte_edit_progress",
                        "lofte_edit_assembling",
                        "lofte_edit_upscaling",
                    ],
                )
                path = self.output_path(done["video_url"])
                self.assertAlmostEqual(probe(path)["duration"], seconds, delta=0.15)
                # The reference lands in the top right corner (160 px wide, 16 px in).
                boxes[label] = frame_rgb(path, x=180, y=40, w=80, h=80)
        r, g, b = boxes["with a reference"]
        self.assertGreater(r, 200)
        self.assertLess(max(g, b), 60)
        self.assertNotAlmostEqual(boxes["without one"][0], r, delta=20)
        refused = self.srv.post("/api/lofte-edit/queue", {"video_path": source, "prompt": "   "})
        self.assertEqual(refused.status, 400, "an edit needs an instruction")

    def test_a_lower_edit_strength_keeps_more_of_the_original(self):
        upload = self.upload_video(seconds=0.3, audio=False)
        original = first_frame(self.srv.app.resolve(upload["path"]))
        changed = {}
        for strength in (0.3, 1.0):
            done = self.run_job(
                "/api/lofte-edit/queue",
                {"video_path": upload["path"], "prompt": "autumn", "seed": 120, "strength": strength},
            )
            edited = first_frame(self.output_path(done["video_url"]))
            changed[strength] = sum(abs(a - b) for a, b in zip(edited, original)) / len(original)
        self.assertLess(changed[0.3] * 2, changed[1.0])
        for strength in (0.2, 1.5, "full"):
            with self.subTest(strength=strength):
                answer = self.srv.post(
                    "/api/lofte-edit/queue", {"video_path": upload["path"], "prompt": "autumn", "strength": strength}
                )
                self.assertEqual(answer.status, 400, answer.body)


if __name__ == "__main__":
    unittest.main()
