"""The rendered film against the timeline it came from, read back by ffmpeg: colours, titles and
sound at chosen times; and each export choice's streams, codecs and container by ffprobe."""
import json
import math
import unittest
from pathlib import Path

from pelmar.media.render_plan import MAX_SUBTITLES, MAX_TEXT
from pelmar.tests.support import (
    LiveServerCase,
    editor_media,
    export_film,
    ffmpeg,
    lavfi,
    make_tone,
    make_video,
    mean_volume,
    raw_frame,
    run_ffprobe,
    wait_for,
)

FPS = 24
W, H = 320, 240


def probe(path: Path) -> dict:
    out = run_ffprobe(path, "-show_format", "-show_streams", "-of", "json")
    return json.loads(out)


def pixel(film: Path, at: float, x: float, y: float, box: int = 8):
    """The mean RGB of a box centred at (x, y) (fractions of the frame) in the frame shown at
    `at` seconds."""
    crop = f"crop={box}:{box}:{int(x * W) - box // 2}:{int(y * H) - box // 2},scale=1:1:flags=area"
    # A seek gives the first frame starting at or after its time: half a frame before the one wanted.
    seek = (math.floor(at * FPS + 1e-6) - 0.5) / FPS
    raw = raw_frame(film, "-vf", crop, seek=f"{max(0.0, seek):.4f}")
    return tuple(raw[:3])


def near(colour, expected, slack=40):
    return all(abs(a - b) <= slack for a, b in zip(colour, expected))


def clip(source, start, seconds, in_point=0.0, **more):
    return {
        "source": source,
        "start": start,
        "in_point": in_point,
        "out_point": in_point + seconds,
        "duration": seconds,
        "speed": 1,
        "lut": None,
        **more,
    }


def output(**changes):
    return {"codec": "libx264", "crf": 20, "preset": "ultrafast", "width": W, "height": H, "fps": FPS, **changes}


class FilmCase(LiveServerCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        root, outputs = cls.srv.root, cls.srv.app.outputs
        for name, colour in (("img_red.png", "red"), ("img_green.png", "0x00FF00"), ("img_blue.png", "blue")):
            outputs.add(lavfi(root / name, f"color={colour}:s={W}x{H}", "-frames:v", "1"), name, {"mode": "image"})
        ffmpeg(
            *("-f", "lavfi", "-i", f"color=0xFFA000:s={W}x{H}:r={FPS}:d=3"),
            *("-f", "lavfi", "-i", "sine=frequency=440:duration=3"),
            *("-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", str(root / "orange.mp4")),
        )
        outputs.add(root / "orange.mp4", "vid_orange.mp4", {"mode": "video"})
        outputs.add(make_tone(root / "tone.wav", 660, 4), "aud_tone.wav", {"mode": "harnoval"})
        cls.media = {name: item["path"] for name, item in editor_media(cls.srv).items()}

    def render(self, manifest, name):
        return export_film(self.srv, manifest, name, what=f"export {name}")

    def timeline(self, **out):
        """V1: orange clip 0-2 (with its sound on A1), red 2-4, a gap 4-5, green 5-7, blue 7-9
        through warm_sunset; a dissolve only on the second junction (green to blue); a title
        over 2.5-3.5; a second sound on A1 at 5-6."""
        m = self.media
        return {
            "v1": {
                "clips": [
                    clip(m["vid_orange.mp4"], 0, 2),
                    clip(m["img_red.png"], 2, 2),
                    clip(m["img_green.png"], 5, 2),
                    clip(m["img_blue.png"], 7, 2, lut="warm_sunset"),
                ],
                "transitions": [
                    {"type": "cross-dissolve", "duration": 1.0, "luma_matte_path": None, "from_clip": 2, "to_clip": 3}
                ],
            },
            "v2": {
                "overlays": [
                    {
                        "rendered_png": "",
                        "start": 2.5,
                        "end": 3.5,
                        "x": "(W-w)/2",
                        "y": "(H-h)/2",
                        "text": "TITLE",
                        "font": "sans",
                        "bold": True,
                        "font_size": 300,
                        "color": "#FFFFFF",
                        "position_x": 50,
                        "position_y": 50,
                    }
                ]
            },
            "audio": {
                "a1": {
                    "source": m["vid_orange.mp4"],
                    "volume": 1,
                    "fade_in": 0,
                    "fade_out": 0,
                    "clips": [
                        {
                            "source": m["vid_orange.mp4"],
                            "start": 0,
                            "in_point": 0,
                            "out_point": 2,
                            "volume": 1,
                            "muted": False,
                        },
                        {
                            "source": m["aud_tone.wav"],
                            "start": 5,
                            "in_point": 1,
                            "out_point": 2,
                            "volume": 1,
                            "muted": False,
                        },
                    ],
                }
            },
            "ducking_settings": {"target_db": -18, "attack_ms": 200, "release_ms": 500},
            "output": output(**out),
        }


class TimelineFilmTest(FilmCase):
    def test_each_moment_shows_and_sounds_what_the_timeline_has_there(self):
        film = self.srv.app.outputs.path_of(self.render(self.timeline(), "fixture.mp4")["filename"])
        info = probe(film)
        self.assertAlmostEqual(float(info["format"]["duration"]), 9.0, delta=1.5 / FPS)
        video = next(s for s in info["streams"] if s["codec_type"] == "video")
        self.assertEqual((video["width"], video["height"], video["r_frame_rate"]), (W, H, f"{FPS}/1"))

        orange, red, black, green = (255, 160, 0), (255, 0, 0), (0, 0, 0), (0, 255, 0)
        warm_blue = (int(0.03 * 255), 0, int(0.85 * 255))  # the table's blue
        corner = (0.1, 0.1)
        cases = [
            # (seconds, where, colour): a frame inside each stretch, and one either side of each edge
            (1.0, corner, orange),
            (2 - 1.5 / FPS, corner, orange),
            (2 + 1.5 / FPS, corner, red),
            (3.0, corner, red),
            (4 + 1.5 / FPS, corner, black),  # the gap
            (5 - 1.5 / FPS, corner, black),
            (5 + 1.5 / FPS, corner, green),
            (6.45, corner, green),  # the dissolve is 6.5-7.5, centred on the cut
            (7.55, corner, warm_blue),
            (8.5, corner, warm_blue),
        ]
        for at, (x, y), colour in cases:
            with self.subTest(at=at, where=(x, y)):
                shown = pixel(film, at, x, y)
                self.assertTrue(near(shown, colour), f"{shown} at {at:.3f}s, wanted {colour}")
        # The title: white strokes across the middle while it shows, red before and after.
        for at, white in ((2.4, False), (2.6, True), (3.4, True), (3.6, False)):
            with self.subTest(title=at):
                band = pixel(film, at, 0.5, 0.5, box=100)
                self.assertEqual(band[1] > 50, white, band)
        mid = pixel(film, 7.0, *corner)
        self.assertTrue(40 < mid[1] < 215 and 40 < mid[2] < 215, f"{mid}: halfway from green to blue")
        # Only the second junction dissolves: the first is a cut.
        self.assertTrue(near(pixel(film, 2 - 0.5 / FPS, *corner), orange))

        levels = [mean_volume(film, s + 0.1, 0.8) for s in range(9)]
        loud = [level > -40 for level in levels]
        self.assertEqual(loud, [True, True, False, False, False, True, False, False, False], levels)
        # Each sound starts and stops within a frame of its place.
        for at, sounding in (
            (2 - 1.5 / FPS, True),
            (2 + 0.5 / FPS, False),
            (5 - 1.5 / FPS, False),
            (5 + 0.5 / FPS, True),
        ):
            with self.subTest(sound=at):
                self.assertEqual(mean_volume(film, at, 1 / FPS) > -40, sounding)

    def test_the_most_subtitles_the_render_takes_all_at_once_are_drawn(self):
        """Each subtitle is a text of its own for ffmpeg, with a font and glyphs of its own:
        at the bounds (2000 subtitles of 2000 characters), all on screen at once, the film
        is made, with the text on it."""
        subtitles = [{"start": 0, "end": 1, "text": "W" * MAX_TEXT} for _ in range(MAX_SUBTITLES)]
        manifest = {
            "v1": {"clips": [clip(self.media["img_red.png"], 0, 1)], "transitions": []},
            "subtitles": subtitles,
            "output": output(fps=1),  # one frame: the texts, not the frames, are what is measured
        }
        film = self.srv.app.outputs.path_of(self.render(manifest, "edge.mp4")["filename"])
        video = next(s for s in probe(film)["streams"] if s["codec_type"] == "video")
        self.assertEqual((video["width"], video["height"], video["nb_frames"]), (W, H, "1"))
        self.assertTrue(near(pixel(film, 0, 0.5, 0.3), (255, 0, 0)), "red above the subtitles")
        self.assertGreater(pixel(film, 0, 0.5, 0.9, box=16)[1], 30, "white letters across the subtitle line")

    def test_a_still_of_every_kind_the_studio_keeps_is_held_for_its_clip(self):
        root, outputs = self.srv.root, self.srv.app.outputs
        green, blue = (f"color={c}:s={W}x{H}:r=5:d=0.4" for c in ("0x00FF00", "blue"))
        makers = {
            "jpg": ("-f", "lavfi", "-i", green, "-frames:v", "1"),
            "webp": ("-f", "lavfi", "-i", green, "-frames:v", "1"),
            # A moving GIF: green, then blue. A clip of it holds its first frame.
            "gif": (
                "-filter_complex",
                f"{green}[a];{blue}[b];[a][b]concat,split[c][d];[c]palettegen[p];[d][p]paletteuse",
            ),
        }
        for suffix, making in makers.items():
            with self.subTest(suffix):
                name = f"img_still.{suffix}"
                ffmpeg(*making, str(root / name))
                outputs.add(root / name, name, {"mode": "image"})
                manifest = {
                    "v1": {"clips": [clip(editor_media(self.srv)[name]["path"], 0, 2)], "transitions": []},
                    "output": output(),
                }
                film = outputs.path_of(self.render(manifest, f"still_{suffix}.mp4")["filename"])
                video = next(s for s in probe(film)["streams"] if s["codec_type"] == "video")
                self.assertEqual(video["nb_frames"], str(2 * FPS))
                for at in (0.05, 1.95):
                    self.assertTrue(near(pixel(film, at, 0.5, 0.5), (0, 255, 0)), (at, pixel(film, at, 0.5, 0.5)))

    def test_a_table_changes_the_picture(self):
        without = self.timeline()
        without["v1"]["clips"][3]["lut"] = None
        a = self.srv.app.outputs.path_of(self.render(without, "plain.mp4")["filename"])
        self.assertTrue(near(pixel(a, 8.5, 0.1, 0.1), (0, 0, 255)))

    def test_upper_clips_lie_over_v1_at_their_place(self):
        m = self.media
        body = self.timeline()
        body["v2"] = {"clips": [clip(m["img_green.png"], 1.0, 0.5)], "overlays": []}
        film = self.srv.app.outputs.path_of(self.render(body, "over.mp4")["filename"])
        for at, colour in ((0.8, (255, 160, 0)), (1.25, (0, 255, 0)), (1.7, (255, 160, 0))):
            with self.subTest(at=at):
                self.assertTrue(near(pixel(film, at, 0.5, 0.5), colour), pixel(film, at, 0.5, 0.5))


class LongTimelineTest(FilmCase):
    def test_many_clips_are_drawn_and_mixed_in_parts_with_the_same_result(self):
        from pelmar.media import render as drawing

        m, n, step = self.media, 30, 0.25
        lavfi(self.srv.root / "hush.wav", "anullsrc=r=48000:cl=stereo", "-t", "1")
        self.srv.app.outputs.add(self.srv.root / "hush.wav", "aud_hush.wav", {"mode": "harnoval"})
        hush = editor_media(self.srv)["aud_hush.wav"]["path"]
        pictures = [clip(m["img_red.png" if k % 2 else "img_blue.png"], k * step, step) for k in range(n)]
        sounds = [
            {
                "source": hush if k % 2 else m["aud_tone.wav"],
                "start": k * step,
                "in_point": 0,
                "out_point": step,
                "volume": 1,
            }
            for k in range(n)
        ]
        body = self.timeline()
        body["v1"], body["v2"] = {"clips": pictures, "transitions": []}, {}
        body["audio"] = {"a1": {"source": hush, "volume": 1, "clips": sounds}}
        self.assertGreater(n, drawing.PART_CLIPS)
        film = self.srv.app.outputs.path_of(self.render(body, "long.mp4")["filename"])
        self.assertAlmostEqual(float(probe(film)["format"]["duration"]), n * step, delta=1.5 / FPS)
        for k in (0, 1, 23, 24, 25, 29):
            with self.subTest(clip=k):
                middle = (k + 0.5) * step
                self.assertTrue(near(pixel(film, middle, 0.5, 0.5), (255, 0, 0) if k % 2 else (0, 0, 255)))
                self.assertEqual(mean_volume(film, middle - 0.06, 0.12) > -40, k % 2 == 0)


class MediaSoundTest(FilmCase):
    def test_the_media_list_says_which_files_hold_sound(self):
        make_video(self.srv.root / "silent.mp4", audio=False)
        self.srv.app.outputs.add(self.srv.root / "silent.mp4", "vid_silent.mp4", {"mode": "video"})
        listed = {name: i["has_audio"] for name, i in editor_media(self.srv).items()}
        expected = {"vid_silent.mp4": False, "vid_orange.mp4": True, "aud_tone.wav": True, "img_red.png": False}
        self.assertEqual({name: listed[name] for name in expected}, expected)


class ExportChoicesTest(FilmCase):
    def test_each_choice_writes_what_it_says(self):
        cases = [
            # (file name, output changes, container, streams as (kind, codec))
            ("with_sound.mp4", {}, "mov,mp4", [("video", "h264"), ("audio", "aac")]),
            ("no_sound.mp4", {"audio": "exclude"}, "mov,mp4", [("video", "h264")]),
            ("sound.wav", {"audio": "only"}, "wav", [("audio", "pcm_s16le")]),
            (
                "prores.mov",
                {"codec": "prores_ks", "preset": "standard", "crf": 0},
                "mov,mp4",
                [("video", "prores"), ("audio", "pcm_s16le")],
            ),
            (
                "vp9.webm",
                {"codec": "libvpx-vp9", "preset": "medium", "crf": 40},
                "matroska,webm",
                [("video", "vp9"), ("audio", "opus")],
            ),
            ("lossless.mp4", {"crf": 0}, "mov,mp4", [("video", "h264"), ("audio", "aac")]),
        ]
        for name, changes, container, streams in cases:
            with self.subTest(name):
                kept = self.render(self.timeline(**changes), name)
                info = probe(self.srv.app.outputs.path_of(kept["filename"]))
                self.assertEqual(kept["filename"], name)
                self.assertTrue(
                    info["format"]["format_name"].startswith(container.split(",")[0]), info["format"]["format_name"]
                )
                self.assertEqual([(s["codec_type"], s["codec_name"]) for s in info["streams"]], streams)
                self.assertAlmostEqual(float(info["format"]["duration"]), 9.0, delta=2 / FPS)

    def test_lossless_keeps_every_pixel(self):
        # A detailed picture at the film's own size: the film's frame decodes to exactly the
        # picture drawn into the graph, only at CRF 0.
        root = self.srv.root
        lavfi(root / "detail.png", f"testsrc2=s={W}x{H}", "-frames:v", "1")
        self.srv.app.outputs.add(root / "detail.png", "img_detail.png", {"mode": "image"})
        detail = editor_media(self.srv)["img_detail.png"]["path"]
        picture = self.srv.app.outputs.path_of("img_detail.png")
        drawn = raw_frame(picture, "-vf", "format=yuv420p", pix_fmt="yuv420p")
        for crf, exact in ((0, True), (18, False)):
            with self.subTest(crf=crf):
                body = {**self.timeline(crf=crf, audio="exclude"), "audio": {}}
                body["v1"] = {"clips": [clip(detail, 0, 1)], "transitions": []}
                body["v2"] = {}
                film = self.srv.app.outputs.path_of(self.render(body, f"detail_{crf}.mp4")["filename"])
                shown = raw_frame(film, pix_fmt="yuv420p")
                self.assertEqual(len(shown), len(drawn))
                self.assertEqual(shown == drawn, exact)

    def test_a_name_without_an_extension_for_sound_alone_is_a_wav(self):
        kept = self.render(self.timeline(audio="only"), "mix2")
        self.assertEqual(kept["filename"], "mix2.wav")
        info = probe(self.srv.app.outputs.path_of(kept["filename"]))
        self.assertEqual([(s["codec_type"], s["codec_name"]) for s in info["streams"]], [("audio", "pcm_s16le")])

    def test_a_failed_render_says_what_to_change_not_what_ffmpeg_said(self):
        root = self.srv.root
        (root / "broken.mp4").write_bytes(b"\x00\x00\x00\x18ftypmp42" + bytes(range(256)) * 8)
        self.srv.app.outputs.add(root / "broken.mp4", "vid_broken.mp4", {"mode": "video"})
        broken = editor_media(self.srv)["vid_broken.mp4"]["path"]
        body = self.timeline(audio="exclude")
        body["v1"]["clips"][0]["source"] = broken
        job = self.srv.post("/api/fiskarel/export", {"manifest": body, "output_path": "broken.mp4"}).json()["job_id"]

        def finished():
            status = self.srv.get(f"/api/fiskarel/export/{job}").json()
            return status if status["status"] in ("done", "error") else None

        final = wait_for(finished, what="the broken export", timeout=300, interval=0.1)
        self.assertEqual(final["status"], "error")
        self.assertNotIn("ffmpeg", final["error"])
        self.assertIn("MP4 (H.264) at 320x240, 24 fps", final["error"])
        self.assertIn("remove a clip whose file does not play", final["error"])

    def test_a_png_sequence_is_a_folder_of_numbered_frames(self):
        kept = self.render(self.timeline(), "frames")
        self.assertEqual((kept["filename"], kept["type"]), ("frames", "folder"))
        folder = self.srv.app.outputs.folder / "frames"
        names = sorted(p.name for p in folder.iterdir())
        self.assertEqual(len(names), 9 * FPS)
        self.assertEqual(names[:2], ["frame_000001.png", "frame_000002.png"])
        self.assertEqual(probe(folder / names[0])["streams"][0]["codec_name"], "png")
        # The same name again is a second folder beside the first.
        self.assertEqual(self.render(self.timeline(), "frames")["filename"], "frames_2")

    def test_bounds_refuse_before_anything_runs(self):
        m = self.media
        slow = self.timeline()
        slow["v1"] = {"clips": [{**clip(m["img_red.png"], 0, 6 * 3600), "speed": 0.05}], "transitions": []}
        gapped = self.timeline()
        gapped["v1"]["transitions"][0].update(from_clip=1, to_clip=2)  # red and green do not meet
        cases = {
            "a still slowed to 120 hours": slow,
            "8K": self.timeline(width=7680, height=4320),
            "120 fps": self.timeline(fps=120),
            "a transition over a gap": gapped,
            "sound only as .mp4": self.timeline(audio="only"),
            "a table the server lacks": {
                **self.timeline(),
                "v1": {**self.timeline()["v1"], "clips": [clip(m["img_red.png"], 0, 1, lut="../../x")]},
            },
        }
        for what, manifest in cases.items():
            with self.subTest(what):
                answer = self.srv.post("/api/fiskarel/export", {"manifest": manifest, "output_path": "refused.mp4"})
                self.assertEqual(answer.status, 400, answer.body[:200])
                self.assertTrue(answer.json()["detail"])


def dark_share(film: Path, at: float, top: float, bottom: float) -> float:
    """The share of pixels darker than mid-grey in the band between `top` and `bottom` (fractions
    of the height) of the frame shown at `at` seconds."""
    y0, y1 = int(top * H), int(bottom * H)
    raw = raw_frame(film, "-vf", f"crop={W}:{y1 - y0}:0:{y0}", seek=f"{at:.3f}", pix_fmt="gray")
    return sum(1 for v in raw if v < 100) / max(1, len(raw))


class SubtitleFilmTest(FilmCase):
    def test_white_subtitles_on_bright_footage_are_drawn_with_their_style(self):
        white = self.srv.root / "white.png"
        lavfi(white, f"color=white:s={W}x{H}", "-frames:v", "1")
        self.srv.app.outputs.add(white, "img_white.png", {"mode": "image"})
        source = editor_media(self.srv)["img_white.png"]["path"]
        plain = {"font_size": 160, "color": "#FFFFFF", "v_position": 0.5}
        # Each row: the style's readable parts, and the least and most of the text band drawn dark.
        cases = [
            ("none", {}, 0.0, 0.001),
            ("an outline", {"outline_color": "#000000", "outline_opacity": 100, "outline_width": 10}, 0.03, 0.5),
            ("a shadow", {"shadow_color": "#000000", "shadow_opacity": 100}, 0.005, 0.3),
            ("a box", {"background_color": "#000000", "background_opacity": 100}, 0.12, 1.0),
            (
                "an outline at no width",
                {"outline_color": "#000000", "outline_opacity": 100, "outline_width": 0},
                0.0,
                0.001,
            ),
        ]
        for what, extra, least, most in cases:
            with self.subTest(what):
                manifest = {
                    "v1": {"clips": [clip(source, 0, 2)], "transitions": []},
                    "subtitles": [{"start": 0, "end": 2, "text": "READ"}],
                    "subtitle_style": {**plain, **extra},
                    "output": output(),
                }
                film = self.srv.app.outputs.path_of(self.render(manifest, "subtitled.mp4")["filename"])
                share = dark_share(film, 1.0, 0.35, 0.65)
                self.assertGreaterEqual(share, least)
                self.assertLessEqual(share, most)


if __name__ == "__main__":
    unittest.main()
