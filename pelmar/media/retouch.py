"""Picture operations of the retouch editor: real, visible changes made with ffmpeg filters
whose values are numbers of ours. Inputs are picture bytes; outputs are PNG bytes.

Each operation names the size of its result and how many full-size frames of it its graph
holds, so a result over the picture limits is refused, and the child's memory is sized,
before ffmpeg starts."""
import math
import tempfile
from pathlib import Path
from typing import Dict, List, Optional, Sequence, Tuple

from . import ffmpeg
from .picture import mask_png, picture_png, rng_for
from .picture_check import PictureLimits, PictureTooLarge
from .pixel_bounds import PixelWork
from .png import encode_png, png_header
from .sniff import sniff
from .upright import upright_size
from ..turns import waits

REFRAME_TARGET_SIZES = {
    "16:9": (1280, 720),
    "9:16": (720, 1280),
    "1:1": (1024, 1024),
    "21:9": (1280, 544),
    "4:3": (1024, 768),
    "9:21": (544, 1280),
    "3:4": (768, 1024),
    "2:1": (1280, 640),
    "3:2": (1152, 768),
    "1:2": (640, 1280),
    "2:3": (768, 1152),
}
UPSCALE_LONG_SIDE = {"HD": 1920, "2K": 2560, "4K": 3840}
MIN_FACE_PICTURE = 32  # pictures smaller than this on either side hold no face to find


class Workspace:
    """A temporary folder holding the inputs of one operation, and the limits its result
    must keep (the page sends a result back for the next step)."""

    def __init__(self, root: Path, limits: PictureLimits):
        self._tmp = tempfile.TemporaryDirectory(prefix="retouch-", dir=str(root))
        self.dir = Path(self._tmp.name)
        self.limits = limits
        self._n = 0
        self._sizes: Dict[Path, Tuple[int, int]] = {}

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._tmp.cleanup()

    @waits  # a file written
    def put(self, data: bytes) -> Path:
        self._n += 1
        ext = (sniff(data) or ("image", ".png"))[1]
        path = self.dir / f"in{self._n}{ext}"
        self._sizes[path] = upright_size(data)
        path.write_bytes(data)
        return path

    def run(self, sources: Sequence[Path], graph: str, result: Tuple[int, int], held: int, codec: str = "png") -> bytes:
        """The graph's picture; `held` is how many frames of the result's size it holds at
        once, beside its decoded inputs."""
        try:
            self.limits.check(*result)
        except PictureTooLarge as err:
            raise PictureTooLarge(f"The result would be too large to edit further: {err}")
        pixels = sum(w * h for w, h in (self._sizes[src] for src in sources)) + held * result[0] * result[1]
        out = self.dir / ("out.jpg" if codec == "mjpeg" else "out.png")
        ffmpeg.image_filter(list(sources), out, graph, PixelWork(pixels), codec)
        return out.read_bytes()


def _even(n: float) -> int:
    return ffmpeg.even(n)


def has_alpha(data: bytes) -> bool:
    """Whether the picture may carry transparency: PNGs with an alpha channel or a palette,
    GIF and WebP. JPEGs and plain grey or RGB PNGs have none."""
    if data.startswith(b"\x89PNG"):
        return png_header(data)[3] in (3, 4, 6)
    return data[:3] in (b"GIF", b"RIF")


# Geometry work stays in full RGB with alpha: the filters' default of 4:2:0 would blur the
# colours of the whole picture and round odd sizes down to even ones.
_RGBA = "format=rgba"
_OVERLAY = "format=rgb"


def to_png(ws: Workspace, data: bytes) -> bytes:
    if data.startswith(b"\x89PNG"):
        return data
    return ws.run([ws.put(data)], "[0:v]format=rgba[out]", upright_size(data), held=1)


def tint(ws: Workspace, data: bytes, mask: Optional[bytes], words: str, seed) -> bytes:
    rng = rng_for("edit", words, seed)
    hue, sat = rng.randint(30, 330), 1.2 + rng.random() * 0.4
    change = f"hue=h={hue}:s={sat:.2f},eq=brightness=0.03:contrast=1.06"
    size = w, h = upright_size(data)
    if mask is None:
        return ws.run([ws.put(data)], f"[0:v]{change}[out]", size, held=2)
    # The page paints its mask opaque on a transparent canvas, so its alpha is the mask;
    # a mask without alpha counts by its brightness.
    pick = "format=rgba,alphaextract" if has_alpha(mask) else "format=gray"
    graph = (
        f"[0:v]{_RGBA},split=3[a][b][c];[a]format=gbrp[base];[b]{change},format=gbrp[t];"
        f"[1:v]scale={w}:{h},{pick},format=gbrp[m];[base][t][m]maskedmerge"
    )
    if not has_alpha(data):
        return ws.run([ws.put(data), ws.put(mask)], f"{graph}[out];[c]nullsink", size, held=3)
    # maskedmerge works on the colour planes only: the picture's own alpha is put back.
    return ws.run(
        [ws.put(data), ws.put(mask)],
        f"{graph},{_RGBA}[rgb];[c]alphaextract[alpha];[rgb][alpha]alphamerge[out]",
        size,
        held=3,
    )


def restyle(ws: Workspace, data: bytes, hue_shift: float, saturation: float, strength: float) -> bytes:
    k = max(0.0, min(2.0, strength))
    sat = max(0.0, 1 + (saturation - 1) * k)
    graph = f"[0:v]hue=h={hue_shift * k:.1f}:s={sat:.2f},eq=contrast={1 + 0.08 * k:.2f}[out]"
    return ws.run([ws.put(data)], graph, upright_size(data), held=2)


def upscale(ws: Workspace, data: bytes, target: str) -> bytes:
    w, h = upright_size(data)
    long_side = UPSCALE_LONG_SIDE.get(target, 1920)
    scale = long_side / max(w, h)
    if scale <= 1:  # already as large: sharpened only, at its own size
        tw, th = w, h
    else:
        tw, th = max(1, round(w * scale)), max(1, round(h * scale))
    return ws.run([ws.put(data)], f"[0:v]scale={tw}:{th}:flags=lanczos,unsharp=3:3:0.4[out]", (tw, th), held=2)


def enhance(ws: Workspace, data: bytes, strength: float) -> bytes:
    s = max(0.0, min(10.0, strength))
    return ws.run(
        [ws.put(data)],
        f"[0:v]unsharp=5:5:{0.3 + s * 0.15:.2f}:5:5:0.0,"
        f"eq=contrast={1 + s * 0.01:.2f}:saturation={1 + s * 0.02:.2f}[out]",
        upright_size(data),
        held=2,
    )


def _fit_over_blur(ws: Workspace, data: bytes, tw: int, th: int, fw: int, fh: int, x: int, y: int) -> bytes:
    """The picture at (x, y) over a blurred, stretched copy of itself filling the new frame."""
    radius = max(1, min(24, min(tw, th) // 4 - 1))  # the blur refuses radii beyond half a plane
    return ws.run(
        [ws.put(data)],
        f"[0:v]{_RGBA},split[a][b];[a]scale={tw}:{th}:force_original_aspect_ratio=increase,"
        f"crop={tw}:{th}:exact=1,boxblur={radius}:2,{_RGBA}[bg];[b]scale={fw}:{fh},{_RGBA}[fg];"
        f"[bg][fg]overlay={x}:{y}:{_OVERLAY}[out]",
        (tw, th),
        held=3,
    )


def reframe(ws: Workspace, data: bytes, target_ar: str, offset_x: float, offset_y: float) -> bytes:
    w, h = upright_size(data)
    tw, th = REFRAME_TARGET_SIZES.get(target_ar, (1024, 1024))
    scale = min(tw / w, th / h)
    fw, fh = max(2, round(w * scale)), max(2, round(h * scale))
    x = int(max(0, min(tw - fw, offset_x)))
    y = int(max(0, min(th - fh, offset_y)))
    return _fit_over_blur(ws, data, tw, th, fw, fh, x, y)


def zoom_out(ws: Workspace, data: bytes, direction: str) -> bytes:
    w, h = upright_size(data)
    grow_w = _even(w * 0.25) if direction in ("left", "right") else 0
    grow_h = _even(h * 0.25) if direction in ("up", "down") else 0
    x = grow_w if direction == "left" else 0
    y = grow_h if direction == "up" else 0
    return _fit_over_blur(ws, data, w + grow_w, h + grow_h, w, h, x, y)


def zoom_scale(ws: Workspace, data: bytes, factor: float) -> bytes:
    w, h = upright_size(data)
    fw, fh = max(2, round(w / factor)), max(2, round(h / factor))
    return _fit_over_blur(ws, data, w, h, fw, fh, (w - fw) // 2, (h - fh) // 2)


def multi_ref(ws: Workspace, base: Optional[bytes], refs: List[bytes], words: str, seed) -> bytes:
    if base is None:
        base = picture_png(words or "composition", seed, 1024, 1024)
    w, h = upright_size(base)
    inputs = [ws.put(base)] + [ws.put(r) for r in refs[:4]]
    size = _even(min(w, h) * 0.22)
    graph, last = f"[0:v]{_RGBA}[o0];", "o0"
    for i in range(1, len(inputs)):
        graph += (
            f"[{i}:v]scale={size}:{size}:force_original_aspect_ratio=increase,crop={size}:{size}:exact=1,"
            f"{_RGBA}[r{i}];"
        )
        graph += f"[{last}][r{i}]overlay={16 + (i - 1) * (size + 12)}:{h - size - 16}:{_OVERLAY}[o{i}];"
        last = f"o{i}"
    graph += f"[{last}]hue=h={rng_for('multi', words, seed).randint(0, 359)}:s=1.1[out]"
    return ws.run(inputs, graph, (w, h), held=1)


def smart_select_mask(data: bytes, points: List[Tuple[float, float]], labels: List[int]) -> bytes:
    w, h = upright_size(data)
    r = max(4.0, min(w, h) * 0.12)
    discs = [(x, y, r, bool(lab)) for (x, y), lab in zip(points, labels)]
    # Points to leave out win over points to keep, whatever order they were clicked in.
    return mask_png(w, h, [d for d in discs if d[3]] + [d for d in discs if not d[3]])


def _subject_ellipse(width: int, height: int) -> bytes:
    """A grey mask, white inside the ellipse round the centre where the subject usually
    stands, built row by row from whole slices."""
    out = bytearray(width * height)
    cx, cy, rx, ry = width / 2, height / 2, width * 0.36, height * 0.46
    for y in range(height):
        dy = (y - cy) / ry
        if dy * dy <= 1:
            half = rx * math.sqrt(1 - dy * dy)
            x0, x1 = max(0, math.ceil(cx - half)), min(width, math.floor(cx + half) + 1)
            out[y * width + x0 : y * width + x1] = b"\xff" * (x1 - x0)
    return encode_png(width, height, bytes(out), channels=1)


def remove_background(ws: Workspace, data: bytes) -> bytes:
    # Clears what lies outside the subject; pixels already cleared (erased, cut) stay clear.
    w, h = upright_size(data)
    return ws.run(
        [ws.put(data), ws.put(_subject_ellipse(w, h))],
        f"[0:v]{_RGBA},split[p][q];[q]alphaextract[a];[1:v]format=gray[m];"
        "[a][m]blend=all_mode=darken[keep];[p][keep]alphamerge[out]",
        (w, h),
        held=1,
    )


def face_boxes(data: bytes) -> List[Tuple[int, int, int, int]]:
    """Where this stand-in 'finds' faces: one in the upper middle, a second on wide pictures."""
    w, h = upright_size(data)
    if min(w, h) < MIN_FACE_PICTURE:
        return []
    side = _even(min(w, h) * 0.28)
    boxes = [((w - side) // 2, int(h * 0.18), side, side)]
    if w > h * 1.2:
        boxes.append((int(w * 0.12), int(h * 0.25), side, side))
    return boxes


def face_thumbnail(ws: Workspace, data: bytes, box) -> bytes:
    x, y, s, _ = box
    graph = f"[0:v]crop={s}:{s}:{x}:{y},scale=96:96,format=yuvj420p[out]"
    return ws.run([ws.put(data)], graph, (96, 96), held=1, codec="mjpeg")


def face_swap(ws: Workspace, target: bytes, face: bytes, boxes, weight: float) -> bytes:
    inputs = [ws.put(target), ws.put(face)]
    graph = f"[0:v]{_RGBA}[o];[1:v]format=rgba,colorchannelmixer=aa={max(0.0, min(1.0, weight)):.2f},split={len(boxes)}"
    graph += "".join(f"[f{i}]" for i in range(len(boxes))) + ";"
    last = "o"
    for i, (x, y, s, _) in enumerate(boxes):
        graph += f"[f{i}]scale={s}:{s},{_RGBA}[s{i}];[{last}][s{i}]overlay={x}:{y}:{_OVERLAY}[o{i}];"
        last = f"o{i}"
    return ws.run(inputs, graph + f"[{last}]null[out]", upright_size(target), held=1)
