"""Widths and heights of text in a TrueType font, read from its own tables, as ffmpeg's text
drawing (FreeType, hinted, without kerning) places the letters: each advance rounded to whole
pixels of the size drawn. The render lays titles out with these, then draws each line where
they say."""
import struct
from collections import Counter
from dataclasses import dataclass, field
from functools import lru_cache
from pathlib import Path
from typing import Dict, Tuple


@dataclass(frozen=True)
class Font:
    units: int  # per em
    ascender: int
    descender: int  # below the baseline, positive
    advances: Tuple[int, ...]  # by glyph
    glyphs: Dict[int, int]  # code point -> glyph
    _sized: Dict[int, Dict[str, int]] = field(default_factory=dict, compare=False, repr=False)

    def advance(self, ch: str, px: int) -> int:
        glyph = self.glyphs.get(ord(ch), 0)
        return round(self.advances[min(glyph, len(self.advances) - 1)] * px / self.units)

    def width(self, text: str, px: int, spacing: float = 0.0) -> float:
        """The pen's travel over `text` at `px` pixels, `spacing` added after every letter."""
        sized = self._sized.setdefault(px, {})
        total = 0
        for ch, count in Counter(text).items():
            if ch not in sized:
                sized[ch] = self.advance(ch, px)
            total += sized[ch] * count
        return total + spacing * len(text)

    def ascent(self, px: int) -> float:
        return self.ascender * px / self.units

    def descent(self, px: int) -> float:
        return self.descender * px / self.units


def _tables(data: bytes) -> Dict[str, Tuple[int, int]]:
    count = struct.unpack_from(">H", data, 4)[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        out[tag.decode("latin-1")] = (offset, length)
    return out


def _cmap(data: bytes, at: int) -> Dict[int, int]:
    """Code points to glyphs from the cmap's Unicode subtable (format 12, else format 4)."""
    count = struct.unpack_from(">H", data, at + 2)[0]
    subtables = {}
    for i in range(count):
        platform, encoding, offset = struct.unpack_from(">HHI", data, at + 4 + 8 * i)
        fmt = struct.unpack_from(">H", data, at + offset)[0]
        if (platform, encoding) in ((3, 10), (0, 4), (0, 6)) and fmt == 12:
            subtables[12] = at + offset
        elif (platform, encoding) in ((3, 1), (0, 3), (0, 1), (0, 0)) and fmt == 4:
            subtables.setdefault(4, at + offset)
    glyphs: Dict[int, int] = {}
    if 12 in subtables:
        base = subtables[12]
        groups = struct.unpack_from(">I", data, base + 12)[0]
        for g in range(groups):
            first, last, glyph = struct.unpack_from(">III", data, base + 16 + 12 * g)
            for code in range(first, min(last, 0x10FFFF) + 1):
                glyphs[code] = glyph + code - first
        return glyphs
    base = subtables.get(4)
    if base is None:
        return glyphs
    segments = struct.unpack_from(">H", data, base + 6)[0] // 2
    ends = struct.unpack_from(f">{segments}H", data, base + 14)
    starts = struct.unpack_from(f">{segments}H", data, base + 16 + 2 * segments)
    deltas = struct.unpack_from(f">{segments}h", data, base + 16 + 4 * segments)
    ranges_at = base + 16 + 6 * segments
    ranges = struct.unpack_from(f">{segments}H", data, ranges_at)
    for s in range(segments):
        for code in range(starts[s], ends[s] + 1):
            if code == 0xFFFF:
                continue
            if ranges[s] == 0:
                glyph = (code + deltas[s]) & 0xFFFF
            else:
                where = ranges_at + 2 * s + ranges[s] + 2 * (code - starts[s])
                glyph = struct.unpack_from(">H", data, where)[0]
                glyph = (glyph + deltas[s]) & 0xFFFF if glyph else 0
            if glyph:
                glyphs[code] = glyph
    return glyphs


@lru_cache(maxsize=16)
def load_font(path: Path) -> Font:
    data = path.read_bytes()
    tables = _tables(data)
    units = struct.unpack_from(">H", data, tables["head"][0] + 18)[0]
    hhea = tables["hhea"][0]
    ascender, descender = struct.unpack_from(">hh", data, hhea + 4)
    metrics = struct.unpack_from(">H", data, hhea + 34)[0]
    hmtx = tables["hmtx"][0]
    advances = tuple(struct.unpack_from(">H", data, hmtx + 4 * i)[0] for i in range(metrics))
    return Font(units, ascender, -descender, advances, _cmap(data, tables["cmap"][0]))
