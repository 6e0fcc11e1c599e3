"""Procedural pictures: a sky gradient with lit discs and blocks, fixed by prompt and seed."""
import base64
import hashlib
import random
from typing import List, Tuple

from .png import encode_png

Colour = Tuple[int, int, int]


def rng_for(*parts) -> random.Random:
    digest = hashlib.sha256("\x1f".join(str(p) for p in parts).encode("utf-8")).digest()
    return random.Random(int.from_bytes(digest[:8], "big"))


def _colour(rng: random.Random, lo: int = 20, hi: int = 235) -> Colour:
    return rng.randint(lo, hi), rng.randint(lo, hi), rng.randint(lo, hi)


def _mix(a: Colour, b: Colour, t: float) -> Colour:
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def render(prompt: str, seed, width: int, height: int) -> bytes:
    """RGB pixels, row by row. Each row is built from whole slices, so even a
    1344-row picture takes a few milliseconds."""
    rng = rng_for(prompt, seed)
    top, bottom = _colour(rng, 10, 140), _colour(rng, 90, 245)
    discs = [
        (rng.random() * width, rng.random() * height, (0.08 + rng.random() * 0.22) * min(width, height), _colour(rng))
        for _ in range(rng.randint(2, 5))
    ]
    blocks = []
    for _ in range(rng.randint(1, 3)):
        x0, y0 = int(rng.random() * width * 0.8), int(height * (0.45 + rng.random() * 0.4))
        blocks.append((x0, y0, min(width, x0 + int(width * (0.1 + rng.random() * 0.3))), height, _colour(rng, 0, 120)))
    horizon = int(height * (0.55 + rng.random() * 0.25))
    ground = _colour(rng, 10, 90)
    out = bytearray()
    for y in range(height):
        t = y / max(1, height - 1)
        base = (
            _mix(top, bottom, t)
            if y < horizon
            else _mix(bottom, ground, min(1.0, (y - horizon) / max(1, height - horizon) * 2))
        )
        row = bytearray(bytes(base) * width)
        for cx, cy, r, col in discs:
            dy = y - cy
            if abs(dy) < r:
                half = int((r * r - dy * dy) ** 0.5)
                x0, x1 = max(0, int(cx) - half), min(width, int(cx) + half)
                if x1 > x0:
                    shade = _mix(col, (255, 255, 255), max(0.0, -dy / r) * 0.45)
                    row[x0 * 3 : x1 * 3] = bytes(shade) * (x1 - x0)
        for x0, y0, x1, y1, col in blocks:
            if y0 <= y < y1 and x1 > x0:
                row[x0 * 3 : x1 * 3] = bytes(col) * (x1 - x0)
        out += row
    return bytes(out)


def picture_png(prompt: str, seed, width: int, height: int) -> bytes:
    return encode_png(width, height, render(prompt, seed, width, height))


class Preview:
    """Small previews of a picture being made: the finished rows grow down over noise as
    `done` goes from 0 to 1. The picture is drawn once; each step only slices bytes."""

    def __init__(self, prompt: str, seed, width: int, height: int):
        scale = 64 / max(width, height)
        self.w, self.h = max(8, int(width * scale)), max(8, int(height * scale))
        self.final = render(prompt, seed, self.w, self.h)
        self.noise = rng_for("noise", prompt, seed).randbytes(len(self.final))

    def at(self, done: float) -> str:
        cut = int(self.h * max(0.0, min(1.0, done))) * self.w * 3
        pixels = self.final[:cut] + self.noise[cut:]
        return base64.b64encode(encode_png(self.w, self.h, pixels, level=1)).decode("ascii")


def mask_png(width: int, height: int, discs: List[Tuple[float, float, float, bool]]) -> bytes:
    """A grey mask: white inside the positive discs, black inside the negative ones."""
    out = bytearray(width * height)
    for y in range(height):
        row = bytearray(width)
        for cx, cy, r, positive in discs:
            dy = y - cy
            if abs(dy) < r:
                half = int((r * r - dy * dy) ** 0.5)
                x0, x1 = max(0, int(cx) - half), min(width, int(cx) + half)
                if x1 > x0:
                    row[x0:x1] = (b"\xff" if positive else b"\x00") * (x1 - x0)
        out[y * width : (y + 1) * width] = row
    return encode_png(width, height, bytes(out), channels=1)
