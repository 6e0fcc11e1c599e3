"""Opacity, fades and frame edges in the rendered film, read back by ffmpeg: every frame decoded
once into small RGB pictures, and the sound as levels per 0.1 s window."""
import math
import unittest
from array import array
from pathlib import Path

from pelmar.tests.support import ffmpeg
from pelmar.tests.test_fiskarel_film import FilmCase, clip, near, output

FPS = 25
SMALL = (16, 12)  # each frame scaled down to this, by area: a clip's colour is its mean
WINDOW = 0.1  # seconds of sound per level


def frame_colours(film: Path):
    """The mean colour of the middle of every frame, in order."""
    w, h = SMALL
    raw = ffmpeg(
        "-i", str(film), "-vf", f"scale={w}:{h}:flags=area", "-f", "rawvideo", "-pix_fmt", "rgb24", "-", timeout=120
    ).stdout
    size = w * h * 3
    middle = (h // 2 * w + w // 2) * 3
    return [tuple(raw[k + middle : k + middle + 3]) for k in range(0, len(raw) - size + 1, size)]


def sound_levels(film: Path):
    """The level of each 0.1 s window of the film's sound, in dB below full scale."""
    rate = 8000
    raw = ffmpeg("-i", str(film), "-ac", "1", "-ar", str(rate), "-f", "s16le", "-", timeout=120).stdout
    samples = array("h", raw[: len(raw) // 2 * 2])
    step = int(rate * WINDOW)
    levels = []
    for k in range(0, len(samples) - step + 1, step):
        power = sum(v * v for v in samples[k : k + step]) / step
        levels.append(10 * math.log10(power / 32768**2) if power else -120.0)
    return levels


class OpacityAndFadesTest(FilmCase):
    def test_each_clip_is_drawn_at_its_opacity_and_fades_as_set(self):
        m = self.media
        sound = {"source": m["aud_tone.wav"], "start": 1, "in_point": 0, "out_point": 2, "volume": 1}
        manifest = {
            "v1": {
                "clips": [
                    clip(m["img_red.png"], 0, 2, opacity=50),
                    clip(m["vid_orange.mp4"], 2, 2, fade_in=0.4, fade_out=0.4),
                ],
                "transitions": [],
            },
            "v2": {
                "clips": [
                    clip(m["img_blue.png"], 0.2, 0.6, opacity=50),
                    clip(m["img_green.png"], 1.0, 1.0, fade_in=0.8),
                ]
            },
            "audio": {"a1": {"source": sound["source"], "clips": [{**sound, "fade_in": 1.0, "fade_out": 0.5}]}},
            "output": output(fps=FPS),
        }
        film = self.srv.app.outputs.path_of(self.render(manifest, "look.mp4")["filename"])
        colours = frame_colours(film)
        self.assertEqual(len(colours), 4 * FPS)
        half_red, orange = (128, 0, 0), (255, 160, 0)
        cases = [
            # (frame, colour): V1 at half opacity over black, V2 at half over it, V2 fading in
            # over it, V1 fading from and to black
            (3, half_red),
            (12, (64, 0, 128)),
            (22, half_red),
            (35, (64, 128, 0)),
            (49, (0, 255, 0)),
            (50, (0, 0, 0)),
            (55, (128, 80, 0)),
            (62, orange),
            (89, orange),
            (95, (128, 80, 0)),
            (99, (0, 0, 0)),
        ]
        for frame, colour in cases:
            with self.subTest(frame=frame):
                self.assertTrue(near(colours[frame], colour, slack=30), f"{colours[frame]}, wanted {colour}")

        levels = sound_levels(film)
        silent, rising, steady, falling = levels[:10], levels[10:20], levels[20:25], levels[25:30]
        self.assertTrue(all(level < -60 for level in silent + levels[31:]), levels)
        self.assertEqual(rising, sorted(rising), levels)
        self.assertEqual(falling, sorted(falling, reverse=True), levels)
        self.assertLess(max(steady) - min(steady), 1.0, levels)
        self.assertLess(rising[0], min(steady) - 12, levels)
        self.assertLess(falling[-1], min(steady) - 12, levels)

    def test_edges_halfway_between_frames_fall_where_the_page_puts_them(self):
        # 0.1 s at 25 fps is 2.5 frames: the page's files round it up, so red holds frames 0-2.
        m = self.media
        manifest = {
            "v1": {"clips": [clip(m["img_red.png"], 0, 0.1), clip(m["img_blue.png"], 0.1, 0.9)], "transitions": []},
            "output": output(fps=FPS),
        }
        film = self.srv.app.outputs.path_of(self.render(manifest, "edges.mp4")["filename"])
        colours = frame_colours(film)
        self.assertEqual(len(colours), FPS)
        self.assertEqual([near(c, (255, 0, 0)) for c in colours[:4]], [True, True, True, False], colours[:4])


if __name__ == "__main__":
    unittest.main()
