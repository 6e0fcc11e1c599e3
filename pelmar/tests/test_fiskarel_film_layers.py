"""What a title or a picture laid over the film does to its frames, read back from a lossless
film frame by frame: on every frame of its span it shows, from the first to the last, at its own
pixel, and every other frame is the clip's own picture, bit for bit."""
import unittest

from pelmar.tests.support import TITLE, LiveServerCase, editor_media, export_film, ffmpeg, lavfi

FPS = 10
W, H = 320, 180
FRAME = W * H * 3 // 2  # yuv420p
SECONDS = 3
# The title's box: opaque, so where it stands no pixel of the clip is left.
BOX = {**TITLE, "font_size": 200, "padding": 20, "background_opacity": 100, "shadow_blur": 0}


def frames(path) -> list:
    """Every frame of `path`, decoded as raw 4:2:0."""
    raw = ffmpeg("-i", str(path), "-f", "rawvideo", "-pix_fmt", "yuv420p", "-").stdout
    return [raw[k : k + FRAME] for k in range(0, len(raw), FRAME)]


def centre_changed(frame: bytes, source: bytes) -> float:
    """The share of the luma pixels of the frame's middle (a tenth of its size) that differ
    from the source's by more than a little."""
    rows = range(H // 2 - H // 20, H // 2 + H // 20)
    cols = range(W // 2 - W // 20, W // 2 + W // 20)
    changed = sum(abs(frame[y * W + x] - source[y * W + x]) > 24 for y in rows for x in cols)
    return changed / (len(rows) * len(cols))


class LayerFramesTest(LiveServerCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        root, outputs = cls.srv.root, cls.srv.app.outputs
        # A moving, coloured pattern: a round trip through RGB would show on it.
        clip = lavfi(root / "pattern.mp4", f"testsrc2=s={W}x{H}:r={FPS}:d={SECONDS}", "-c:v", "libx264", "-qp", "0")
        outputs.add(clip, "vid_pattern.mp4", {})
        card = lavfi(root / "card.png", "color=0x20C040@0.9:s=120x60,format=rgba", "-frames:v", "1")
        outputs.add(card, "img_card.png", {})
        grey = lavfi(root / "grey.mp4", f"color=0x808080:s={W}x{H}:r={FPS}:d={SECONDS}", "-c:v", "libx264", "-qp", "0")
        outputs.add(grey, "vid_grey.mp4", {})
        media = editor_media(cls.srv)
        cls.source = frames(outputs.path_of("vid_pattern.mp4"))
        cls.clip, cls.card = media["vid_pattern.mp4"]["path"], media["img_card.png"]["path"]
        cls.grey = media["vid_grey.mp4"]["path"]

    def film(self, overlays: list, name: str, clip: str = "") -> list:
        place = {"source": clip or self.clip, "start": 0, "in_point": 0, "out_point": SECONDS}
        manifest = {
            "v1": {"clips": [{**place, "duration": SECONDS, "speed": 1}], "transitions": []},
            "v2": {"overlays": overlays},
            "output": {"codec": "libx264", "crf": 0, "preset": "ultrafast", "width": W, "height": H, "fps": FPS},
        }
        output = export_film(self.srv, manifest, name)
        return frames(self.srv.app.outputs.path_of(output["filename"]))

    def test_a_layer_shows_on_each_frame_of_its_span_and_leaves_every_other_frame_as_it_was(self):
        picture = {"rendered_png": self.card, "x": "(W-w)/2", "y": "(H-h)/2"}
        cases = {
            # Two titles in one lane, with the clear picture between them and after them.
            "titles": [
                {**BOX, "text": "One", "start": 0.5, "end": 1.0},
                {**BOX, "text": "Two", "start": 1.5, "end": 2.2},
            ],
            "a picture": [{**picture, "start": 0.8, "end": 1.7}],
        }
        for case, overlays in cases.items():
            with self.subTest(case):
                film = self.film(overlays, f"{case.replace(' ', '_')}.mp4")
                self.assertEqual(len(film), len(self.source))
                spans = [(round(o["start"] * FPS), round(o["end"] * FPS)) for o in overlays]
                for n, (frame, source) in enumerate(zip(film, self.source)):
                    if any(first <= n < last for first, last in spans):
                        self.assertGreater(centre_changed(frame, source), 0.9, f"frame {n} has lost its layer")
                    else:
                        self.assertTrue(frame == source, f"frame {n} is not the clip's own")

    def test_a_title_box_stands_on_its_own_rows_also_where_they_are_odd(self):
        # A line of 10 px at 1.2 and 1 px of padding: 14 rows centred on row 90, from 83.
        title = {**BOX, "text": "Odd", "font_size": 60, "padding": 6, "start": 0, "end": 1}
        film = self.film([title], "odd_rows.mp4", self.grey)
        column = [film[5][y * W + W // 2] for y in range(H)]
        rows = [y for y, v in enumerate(column) if v < 60]
        self.assertEqual((rows[0], rows[-1] + 1), (83, 97), column)


if __name__ == "__main__":
    unittest.main()
