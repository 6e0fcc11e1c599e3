"""Titles and subtitles in the rendered film, read back by ffmpeg as decoded frames: the title
styles of the editor's panel (box, padding, rounded corners, stroke, wrap at the maximum width,
alignment, letter spacing, line height) and subtitles that show together. Each title stands
over a plain grey picture in a second of its own of one film."""
import math
import unittest

from pelmar.tests.support import TITLE, LiveServerCase, editor_media, export_film, lavfi, raw_frame

FPS = 10
W, H = 960, 540
SCALE = H / 1080  # the viewer lays text out on a 1080-line picture
GREY = 128

# The title presets of the panel.
LOWER_THIRD = {
    "text": "Name Here",
    "font_size": 32,
    "position_x": 10,
    "position_y": 82,
    "align": "left",
    "background_opacity": 70,
    "padding": 12,
    "border_radius": 6,
    "max_width": 40,
}
SUBTITLE = {
    "text": "Subtitle text",
    "bold": False,
    "font_size": 36,
    "position_y": 88,
    "background_opacity": 60,
    "padding": 8,
    "border_radius": 4,
}

# (second of the film, the title's style over the editor's defaults)
TITLES = {
    "lower third": (0, LOWER_THIRD),
    "subtitle": (1, SUBTITLE),
    "round box": (2, {**SUBTITLE, "text": "Round", "font_size": 80, "padding": 40, "border_radius": 60}),
    "stroke": (
        3,
        {"text": "STROKE", "font_size": 160, "stroke_color": "#FF0000", "stroke_width": 10, "shadow_blur": 0},
    ),
    "wrapped": (
        4,
        {"text": "one two three four five six", "font_size": 60, "align": "right", "max_width": 20, "line_height": 2},
    ),
    "tight": (5, {"text": "HEADLINE", "font_size": 96, "shadow_blur": 0}),
    "spaced": (6, {"text": "HEADLINE", "font_size": 96, "shadow_blur": 0, "letter_spacing": 12}),
}
# Two cues that show together over 7.5-8.5, the later-starting one listed first.
CUES = [{"start": 7.5, "end": 9, "text": "nn"}, {"start": 7, "end": 9, "text": "WWWWWWWW"}]


def luma(film, at: float) -> bytes:
    """The grey frame shown at `at` seconds (a seek lands half a frame before it)."""
    seek = (math.floor(at * FPS + 1e-6) - 0.5) / FPS
    return raw_frame(film, seek=f"{max(0.0, seek):.4f}", pix_fmt="gray")


def bounds(frame: bytes, test, region=(0, 0, W, H)):
    """The smallest rectangle (x0, y0, x1, y1) holding every pixel of `region` that passes `test`."""
    x0, y0, x1, y1 = region
    xs, ys = [], []
    for y in range(y0, y1):
        row = frame[y * W + x0 : y * W + x1]
        hits = [x for x, v in enumerate(row) if test(v)]
        if hits:
            xs += [hits[0] + x0, hits[-1] + x0]
            ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if ys else None


def bands(frame: bytes, test, region=(0, 0, W, H)):
    """The runs of rows of `region` that hold a pixel passing `test`, each (first, after last,
    leftmost, after rightmost)."""
    x0, y0, x1, y1 = region
    out = []
    for y in range(y0, y1):
        row = frame[y * W + x0 : y * W + x1]
        hits = [x + x0 for x, v in enumerate(row) if test(v)]
        if not hits:
            continue
        if out and out[-1][1] == y:
            first, _, left, right = out[-1]
            out[-1] = (first, y + 1, min(left, hits[0]), max(right, hits[-1] + 1))
        else:
            out.append((y, y + 1, hits[0], hits[-1] + 1))
    return out


def dark(v):
    return v < GREY - 40


def bright(v):
    return v > GREY + 60


class TitleFilmTest(LiveServerCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        root, outputs = cls.srv.root, cls.srv.app.outputs
        outputs.add(lavfi(root / "grey.png", f"color=0x808080:s={W}x{H}", "-frames:v", "1"), "img_grey.png", {})
        grey = editor_media(cls.srv)["img_grey.png"]["path"]
        seconds = 10
        overlays = [{**TITLE, **style, "start": at, "end": at + 1} for at, style in TITLES.values()]
        manifest = {
            "v1": {
                "clips": [
                    {"source": grey, "start": 0, "in_point": 0, "out_point": seconds, "duration": seconds, "speed": 1}
                ],
                "transitions": [],
            },
            "v2": {"overlays": overlays},
            "subtitles": CUES,
            "subtitle_style": {"font": "sans", "font_size": 40, "color": "#FFFFFF", "v_position": 0.9},
            "output": {"codec": "libx264", "crf": 12, "preset": "ultrafast", "width": W, "height": H, "fps": FPS},
        }
        output = export_film(cls.srv, manifest, "titles.mp4", what="the titles film")
        cls.film = outputs.path_of(output["filename"])

    def shown(self, name: str) -> bytes:
        return luma(self.film, TITLES[name][0] + 0.5)

    def test_a_box_has_the_viewers_size_place_and_corners(self):
        """The box is the text's lines at their line height and the padding around them, centred
        on the title's position, as the viewer draws it (fonts aside: its width is not checked)."""
        for name in ("lower third", "subtitle", "round box"):
            with self.subTest(name):
                style = {**TITLE, **TITLES[name][1]}
                box = bounds(self.shown(name), dark)
                self.assertIsNotNone(box, "no box in the film")
                x0, y0, x1, y1 = box
                height = (style["line_height"] * style["font_size"] + 2 * style["padding"]) * SCALE
                self.assertAlmostEqual(y1 - y0, height, delta=2, msg=box)
                self.assertAlmostEqual((y0 + y1) / 2, style["position_y"] / 100 * H, delta=2, msg=box)
                self.assertAlmostEqual((x0 + x1) / 2, style["position_x"] / 100 * W, delta=2, msg=box)
                # 70 % black over grey, and the box's own shade everywhere inside its corners.
                frame = self.shown(name)
                radius = math.ceil(style["border_radius"] * SCALE)
                inside = frame[(y0 + radius + 1) * W + x0 + 1]
                self.assertAlmostEqual(inside, GREY * (1 - style["background_opacity"] / 100), delta=12)
                if radius >= 10:  # the corner itself is cut away
                    self.assertGreater(frame[y0 * W + x0], GREY - 10)
                    self.assertGreater(frame[(y1 - 1) * W + x1 - 1], GREY - 10)

    def test_the_stroke_is_drawn_round_the_letters_in_its_colour(self):
        seek = (math.floor((TITLES["stroke"][0] + 0.5) * FPS) - 0.5) / FPS
        rgb = raw_frame(self.film, seek=f"{seek:.4f}")
        red = sum(1 for i in range(0, len(rgb), 3) if rgb[i] > 180 and rgb[i + 1] < 90 and rgb[i + 2] < 90)
        white = sum(1 for i in range(0, len(rgb), 3) if min(rgb[i : i + 3]) > 220)
        self.assertGreater(white, 2000, "the letters")
        self.assertGreater(red, white / 5, "a red outline round them")

    def test_long_lines_wrap_at_the_maximum_width_each_aligned_and_a_line_height_apart(self):
        style = {**TITLE, **TITLES["wrapped"][1]}
        lines = bands(self.shown("wrapped"), bright)
        self.assertGreaterEqual(len(lines), 3, lines)
        rights = [right for _, _, _, right in lines]
        lefts = [left for _, _, left, _ in lines]
        self.assertLessEqual(max(rights) - min(rights), 6, f"right-aligned: {lines}")
        self.assertGreater(max(lefts) - min(lefts), 20, f"ragged on the left: {lines}")
        self.assertLessEqual(max(rights) - min(lefts), style["max_width"] / 100 * W + 4, "within the maximum width")
        # Letters sit alike in each line: their lowest rows stand a line height apart (x-height
        # words, so no descender moves one).
        step = style["line_height"] * style["font_size"] * SCALE
        for (_, a, _, _), (_, b, _, _) in zip(lines, lines[1:]):
            self.assertAlmostEqual(b - a, step, delta=3, msg=lines)

    def test_subtitles_that_show_together_stand_one_under_the_other_in_start_order(self):
        band = (0, int(0.7 * H), W, H)
        self.assertEqual(len(bands(luma(self.film, 7.25), bright, band)), 1, "one cue alone")
        first, second = bands(luma(self.film, 8.0), bright, band)  # two lines, apart
        self.assertGreater(first[3] - first[2], 3 * (second[3] - second[2]), "the cue that started first on top")
        self.assertAlmostEqual((first[0] + second[1]) / 2, 0.9 * H, delta=12, msg="the pair centred on the line")
        self.assertEqual(len(bands(luma(self.film, 9.5), bright, band)), 0, "gone at their end")

    def test_letter_spacing_widens_the_line_by_its_spaces(self):
        tight, spaced = (bounds(self.shown(n), bright) for n in ("tight", "spaced"))
        gaps = len("HEADLINE") - 1
        spacing = TITLES["spaced"][1]["letter_spacing"] * SCALE
        self.assertAlmostEqual((spaced[2] - spaced[0]) - (tight[2] - tight[0]), gaps * spacing, delta=4)


if __name__ == "__main__":
    unittest.main()
