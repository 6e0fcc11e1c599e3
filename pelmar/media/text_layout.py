"""Where a title's or a subtitle's box and lines fall in the film, by the rule the editor's
viewer lays its text out with (a box whose width shrinks to its text, up to the room it has
and its maximum width; lines broken after spaces to fit; each line aligned in the box; lines
a line height apart with the letters centred in each), in pixels of the film."""
import re
from dataclasses import dataclass
from typing import List, Tuple

from .font_metrics import Font, load_font
from .render_look import font_file
from .render_plan import Text

_TOKENS = re.compile(r"[^ ]+ *| +")  # a word and the spaces after it: a line may end after them


@dataclass(frozen=True)
class Line:
    text: str
    x: float  # where the pen starts
    baseline: float


@dataclass(frozen=True)
class Block:
    px: int  # the font size drawn
    box: Tuple[float, float, float, float]  # x, y, width, height
    lines: Tuple[Line, ...]
    font: Font


def _wrap(font: Font, px: int, spacing: float, paragraph: str, room: float) -> List[str]:
    lines, line = [], ""
    for token in _TOKENS.findall(paragraph):
        if line and font.width((line + token).rstrip(" "), px, spacing) > room + 0.01:
            lines.append(line)
            line = token
        else:
            line += token
    lines.append(line)
    return lines


def lay_out(text: Text, frame: Tuple[int, int]) -> Block:
    font = load_font(font_file(text))
    px = max(1, round(text.size))
    spacing = text.letter_spacing

    def width(s: str) -> float:
        return font.width(s.rstrip(" "), px, spacing)  # spaces at a line's end hang past it

    paragraphs = text.text.split("\n")
    widest = max(width(p) for p in paragraphs)
    longest_word = max((width(t) for p in paragraphs for t in _TOKENS.findall(p)), default=0.0)
    pad = text.box_padding
    content = min(max(longest_word, text.room - 2 * pad), widest)
    content = max(0.0, min(content, text.max_width - 2 * pad))
    lines = [line for p in paragraphs for line in _wrap(font, px, spacing, p, content)]

    step = text.line_height * text.size
    box_w, box_h = content + 2 * pad, len(lines) * step + 2 * pad
    left = text.x * frame[0] - text.x_anchor * box_w
    top = text.y * frame[1] - box_h / 2
    ascent, descent = font.ascent(px), font.descent(px)
    first = top + pad + (step - ascent - descent) / 2 + ascent
    placed = []
    for n, line in enumerate(lines):
        slack = content - width(line)
        shift = {"left": 0.0, "right": slack}.get(text.align, slack / 2)
        placed.append(Line(line, left + pad + shift, first + n * step))
    return Block(px, (left, top, box_w, box_h), tuple(placed), font)
