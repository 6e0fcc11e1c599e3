"""Titles and subtitles as pictures: each laid out (text_layout) and drawn once, before the
film, into a transparent PNG by ffmpeg runs of their own (the box with its rounded corners, the
blurred shadow, the outline, the letters, each a layer of its colour through a mask of the
letters, then the whole at the text's opacity); then laid over the film at its frames.

Pictures that never show together take turns in one lane: a concat listing of same-sized
pictures, each held until the next, so the film's graph has one input per lane however many
subtitles there are. Every text ffmpeg draws is read from a file the render wrote."""
import math
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, Dict, List, Optional, Tuple

from .render_look import font_file
from .render_plan import Text
from .text_layout import Block, lay_out

Rect = Tuple[int, int, int, int]  # x, y, width, height
# Pictures a run draws, and the pixels of their layers it may hold at once.
RUN_PICTURES = 32
RUN_PIXELS = 64_000_000
LAYERS = 6  # the frames a picture's graph makes of its size: base, box, masks, colours
MOST_ENABLE_SPANS = 100
# ffmpeg draws on grey as on video luma, black 16 and white 235: the masks are stretched to 0-255.
FULL_RANGE = (
    "lut=c0='clip((val-16)*255/219,0,255)'"  # beyond this a lane is laid on every frame (clear where nothing shows)
)


@dataclass
class Drawn:
    text: Text
    block: Block
    rect: Rect
    name: str = ""


@dataclass
class Lane:
    rect: Rect = (0, 0, 0, 0)
    drawn: List[Drawn] = field(default_factory=list)
    clear: str = ""
    listing: str = ""


@dataclass
class PictureRun:
    graph: List[str]
    outputs: List[Tuple[str, str]]  # label, file
    texts: int = 0
    pixels: int = 0


def _reach(text: Text) -> float:
    """How far what is drawn reaches past the letters."""
    shadow = text.shadow_offset + 3 * text.shadow_blur if text.shadow else 0.0
    return text.outline_width + shadow + 2


def _rect(text: Text, block: Block, frame: Tuple[int, int]) -> Optional[Rect]:
    """The part of the frame the text draws on, or None when it lies outside."""
    x, y, w, h = block.box
    x0, y0, x1, y1 = (x, y, x + w, y + h) if text.box else (math.inf, math.inf, -math.inf, -math.inf)
    ascent, descent = block.font.ascent(block.px), block.font.descent(block.px)
    reach = _reach(text)
    for line in block.lines:
        top, bottom = line.baseline - 1.3 * ascent - reach, line.baseline + 1.3 * descent + reach
        if bottom < 0 or top > frame[1] or not line.text.strip():
            continue
        width = block.font.width(line.text, block.px, text.letter_spacing)
        # Slanted and overhanging letters stand a little past their advances.
        x0, x1 = min(x0, line.x - 0.3 * block.px - reach), max(x1, line.x + width + 0.3 * block.px + reach)
        y0, y1 = min(y0, top), max(y1, bottom)
    if x0 == math.inf:
        return None  # nothing but spaces, and no box
    x0, y0 = max(0, math.floor(x0)), max(0, math.floor(y0))
    x1, y1 = min(frame[0], math.ceil(x1)), min(frame[1], math.ceil(y1))
    if x1 - x0 < 1 or y1 - y0 < 1:
        return None
    return (x0, y0, x1 - x0, y1 - y0)


def _union(a: Rect, b: Rect) -> Rect:
    if a[2] == 0:
        return b
    x0, y0 = min(a[0], b[0]), min(a[1], b[1])
    return (x0, y0, max(a[0] + a[2], b[0] + b[2]) - x0, max(a[1] + a[3], b[1] + b[3]) - y0)


def _split(colour: str) -> Tuple[str, float]:
    """ "0xRRGGBB@A" as the colour and its opacity."""
    rgb, _, alpha = colour.partition("@")
    return rgb, float(alpha or 1)


class _Painter:
    """Writes the graph of one run: each picture's layers and their composition."""

    def __init__(self, write: Callable[[str, str, str], str]):
        self.write = write
        self.files: Dict[str, str] = {}  # text -> the file holding it
        self.texts = 0

    def text_file(self, words: str) -> str:
        if words not in self.files:
            self.files[words] = self.write("text", words, ".txt")
        return self.files[words]

    def draws(self, d: Drawn, dx: int, dy: int, border: int) -> List[str]:
        """drawtext filters that put the letters (and an outline `border` wide) on a mask."""
        text, block, (rx, ry, rw, rh) = d.text, d.block, d.rect
        font = font_file(text)
        ascent, descent = block.font.ascent(block.px), block.font.descent(block.px)
        reach = _reach(text)
        out = []
        for line in block.lines:
            if not line.text.strip():
                continue
            if line.baseline + 1.3 * descent + reach < ry or line.baseline - 1.3 * ascent - reach > ry + rh:
                continue  # a line outside the frame
            if text.letter_spacing:
                # ffmpeg spaces letters by their advances only: each is drawn at its own place.
                pen, pieces = line.x, []
                for ch in line.text:
                    if ch != " " and rx - 2 * block.px < pen < rx + rw + block.px:
                        pieces.append((ch, pen))
                    pen += block.font.advance(ch, block.px) + text.letter_spacing
            else:
                pieces = [(line.text, line.x)]
            for words, pen in pieces:
                edge = f":borderw={border}:bordercolor=white" if border else ""
                out.append(
                    f"drawtext=fontfile={font}:textfile={self.text_file(words)}:expansion=none:"
                    f"fontsize={block.px}:fontcolor=white{edge}:"
                    f"x={round(pen) - rx + dx}:y={round(line.baseline) - ry + dy}-ascent"
                )
        self.texts += len(out)
        return out

    def picture(self, d: Drawn, lane: Rect, tag: str) -> List[str]:
        text, (rx, ry, rw, rh) = d.text, d.rect
        size = f"s={rw}x{rh}:r=1:d=1"
        parts, layers = [], []

        def layer(name: str, colour: str, draws: List[str], blur: float = 0.0) -> None:
            if not draws:
                return
            rgb, alpha = _split(colour)
            soften = f",gblur=sigma={blur:.3f}" if blur >= 0.3 else ""
            fade = f",colorchannelmixer=aa={alpha:.4f}" if alpha < 1 else ""
            parts.append(
                f"color=c=black:{size},format=gray," + ",".join(draws) + f",{FULL_RANGE}{soften}[{tag}{name}m]"
            )
            parts.append(f"color=c={rgb}:{size},format=rgba[{tag}{name}c]")
            parts.append(f"[{tag}{name}c][{tag}{name}m]alphamerge{fade}[{tag}{name}]")
            layers.append((f"{tag}{name}", 0, 0))

        parts.append(f"color=c=black@0:{size},format=rgba[{tag}base]")
        if text.box:
            box = self.box(d, tag)
            if box:
                parts.append(box[0])
                layers.append((f"{tag}box", box[1], box[2]))
        border = max(1, round(text.outline_width)) if text.outline else 0
        if text.shadow:
            offset = max(1, round(text.shadow_offset))
            layer("shadow", text.shadow, self.draws(d, offset, offset, border), text.shadow_blur)
        if text.outline:
            layer("line", text.outline, self.draws(d, 0, 0, border))
        layer("fill", text.colour, self.draws(d, 0, 0, 0))
        current = f"{tag}base"
        for n, (name, x, y) in enumerate(layers):
            parts.append(f"[{current}][{name}]overlay=x={x}:y={y}:format=rgb[{tag}l{n}]")
            current = f"{tag}l{n}"
        finish = [f"colorchannelmixer=aa={text.opacity:.4f}"] if text.opacity < 1 else []
        finish.append(f"pad={lane[2]}:{lane[3]}:{rx - lane[0]}:{ry - lane[1]}:color=black@0")
        parts.append(f"[{current}]" + ",".join(finish) + f"[{tag}]")
        return parts

    @staticmethod
    def box(d: Drawn, tag: str) -> Optional[Tuple[str, int, int]]:
        """The box's part within the picture, its corners rounded (with soft edges) by an alpha
        worked out where they fall on the whole box; its offset in the picture."""
        text, (rx, ry, rw, rh) = d.text, d.rect
        x, y, w, h = (round(v) for v in d.block.box)
        x0, y0 = max(x, rx), max(y, ry)
        x1, y1 = min(x + w, rx + rw), min(y + h, ry + rh)
        if x1 <= x0 or y1 <= y0:
            return None
        rgb, alpha = _split(text.box)
        size = f"s={x1 - x0}x{y1 - y0}:r=1:d=1"
        chain = f"color=c={rgb}:{size},format=rgba"
        radius = min(text.box_radius, w / 2, h / 2)
        opaque = round(255 * alpha)
        if radius >= 0.5:
            ox, oy, r = x0 - x, y0 - y, f"{radius:.3f}"
            dx = f"max(0,max({r}-(X+{ox})-0.5,(X+{ox})+0.5-({w}-{r})))"
            dy = f"max(0,max({r}-(Y+{oy})-0.5,(Y+{oy})+0.5-({h}-{r})))"
            cover = f"{opaque}*clip({r}+0.5-hypot({dx},{dy}),0,1)"
            # Worked out on one grey plane and laid in as the alpha: the same values as on the
            # colour's four planes, at one expression a pixel instead of four.
            mask = f"color=c=black:{size},format=gray,geq=lum='{cover}'[{tag}boxm]"
            return f"{mask};{chain}[{tag}boxc];[{tag}boxc][{tag}boxm]alphamerge[{tag}box]", x0 - rx, y0 - ry
        if opaque < 255:
            chain += f",colorchannelmixer=aa={alpha:.4f}"
        return chain + f"[{tag}box]", x0 - rx, y0 - ry


def lanes_of(titles: List[Text], subtitles: List[Text], frame: Tuple[int, int], total: int) -> List[Lane]:
    """The lanes to draw, lowest first: titles in their order (one that shows while an earlier
    one does lies above it), then the subtitles over them. Nothing after frame `total` shows."""
    lanes: List[Lane] = []

    def drawn(text: Text) -> Optional[Drawn]:
        if text.first >= min(text.last, total):
            return None
        block = lay_out(text, frame)
        rect = _rect(text, block, frame)
        return Drawn(text, block, rect) if rect else None

    for text in titles:
        d = drawn(text)
        if d is None:
            continue
        above = [n for n, lane in enumerate(lanes) if any(_meet(o.text, text) for o in lane.drawn)]
        at = max(above, default=-1) + 1
        if at == len(lanes):
            lanes.append(Lane())
        lanes[at].drawn.append(d)
    captions = Lane()
    for text in subtitles:
        d = drawn(text)
        if d is not None:
            captions.drawn.append(d)
    if captions.drawn:
        lanes.append(captions)
    for lane in lanes:
        lane.drawn.sort(key=lambda d: d.text.first)
        for d in lane.drawn:
            lane.rect = _union(lane.rect, d.rect)
        lane.rect = _even_corner(lane.rect)
    return lanes


def _even_corner(rect: Rect) -> Rect:
    """The rect grown left and up to an even corner: a lane is blended into the film's 4:2:0
    frames, where a picture stands only at even places, so its pictures keep their own pixel."""
    x, y, w, h = rect
    return (x - x % 2, y - y % 2, w + x % 2, h + y % 2)


def _meet(a: Text, b: Text) -> bool:
    return a.first < b.last and b.first < a.last


def picture_runs(lanes: List[Lane], write: Callable[[str, str, str], str]) -> List[PictureRun]:
    """The runs that draw every lane's pictures (and its clear one), in few enough per run."""
    runs: List[PictureRun] = []
    seen: Dict[tuple, str] = {}
    painter: Optional[_Painter] = None
    run: Optional[PictureRun] = None

    def room_for(pixels: int) -> PictureRun:
        nonlocal run, painter
        if run is None or len(run.outputs) >= RUN_PICTURES or (run.outputs and run.pixels + pixels > RUN_PIXELS):
            painter = _Painter(write)
            run = PictureRun([], [])
            runs.append(run)
        run.pixels += pixels
        return run

    count = 0
    for k, lane in enumerate(lanes):
        _, _, lw, lh = lane.rect
        r = room_for(lw * lh)
        lane.clear = f"clear{k}.png"
        r.graph.append(f"color=c=black@0:s={lw}x{lh}:r=1:d=1,format=rgba[clear{k}]")
        r.outputs.append((f"clear{k}", lane.clear))
        for d in lane.drawn:
            # The same words in the same style at the same place are drawn once.
            key = (d.text.text, d.rect, lane.rect, _style(d.text))
            if key in seen:
                d.name = seen[key]
                continue
            r = room_for(d.rect[2] * d.rect[3] * LAYERS)
            tag = f"t{count}"
            count += 1
            d.name = seen[key] = f"{tag}.png"
            r.graph += painter.picture(d, lane.rect, tag)
            r.texts = painter.texts
            r.outputs.append((tag, d.name))
    return runs


def _style(text: Text) -> tuple:
    return tuple(v for k, v in vars(text).items() if k not in ("text", "first", "last"))


def picture_args(run: PictureRun, script: str) -> List[str]:
    args = ["-filter_complex_script", script]
    for label, name in run.outputs:
        args += ["-map", f"[{label}]", "-frames:v", "1", "-c:v", "png", "-update", "1", name]
    return args


def listing(lane: Lane, fps: int) -> str:
    """The lane as a concat listing: each picture from (half a frame before) its first frame,
    the clear picture between them and after the last, so each is held for its own frames."""

    def at(frame: int) -> int:  # microseconds
        return 0 if frame <= 0 else round((frame - 0.5) * 1_000_000 / fps)

    lines = ["ffconcat version 1.0"]
    cursor = 0

    def hold(name: str, until: int) -> None:
        nonlocal cursor
        if until > cursor:
            lines.extend((f"file '{name}'", f"duration {(until - cursor) / 1_000_000:.6f}"))
            cursor = until

    for d in lane.drawn:
        hold(lane.clear, at(d.text.first))
        hold(d.name, at(d.text.last))
    lines.extend((f"file '{lane.clear}'", "duration 1.000000"))
    return "\n".join(lines) + "\n"


def enable(lane: Lane) -> str:
    """The frames the lane shows something on, as an overlay's enable option ("" for all).

    ffmpeg also weighs the option at each picture the lane's own input hands over, with that
    input's count as `n`, and the last weighing stands for the film's frame. A picture is read
    one ahead, so the clear picture after a title arrives on the title's second frame: the
    lane's own counts (below its number of pictures) are always on, or that frame would lose
    its title. Being on where the clear picture shows changes nothing."""
    spans: List[List[int]] = []
    for d in lane.drawn:
        if spans and d.text.first <= spans[-1][1]:
            spans[-1][1] = max(spans[-1][1], d.text.last)
        else:
            spans.append([d.text.first, d.text.last])
    if len(spans) > MOST_ENABLE_SPANS:
        return ""
    pictures = lane.listing.count("\nfile ")
    terms = "+".join([f"lt(n,{pictures})", *(f"between(n,{a},{b - 1})" for a, b in spans)])
    return f":enable='{terms}'"


def missing_fonts(texts: List[Text]) -> List[str]:
    return sorted({str(font_file(t)) for t in texts if not Path(font_file(t)).is_file()})
