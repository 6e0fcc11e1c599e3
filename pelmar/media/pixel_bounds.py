"""What ffmpeg children may hold. A child that works on pixels says how many it holds at once
(its decoded inputs and the full-size frames its graph makes); that sizes the address space it
is given, and all children together hold no more megapixels than the budget, so a few large
pictures at once can't take the machine's memory. A call waits its turn for the megapixels, and
is refused at once when its work alone is over the budget."""
import math
import os
import resource
import time
from contextlib import contextmanager
from dataclasses import dataclass
from typing import Iterator, Optional, Tuple

from ..turns import step_aside
from .gate import FairGate
from .media_error import MediaBusy, MediaTooLarge

MIB = 1024 * 1024
# Measured on the retouch graphs at 25 megapixels: a counted pixel cost 6 to 8 bytes of address
# space; the rest is margin.
BYTES_PER_PIXEL = 10
# ffmpeg's libraries, thread stacks and allocator arenas before any pixel: the encoders start a
# thread or two per core (measured: 620 MiB for the largest picture graph, 1.2 GiB for a small
# video re-encode on 8 cores).
FLOOR_BYTES = 768 * MIB + 128 * MIB * (os.cpu_count() or 4)
# The limit of a child that names no pixels (probes, sound, the first frame of a video).
UNNAMED_PIXELS = 128_000_000
# Frames of its size a video child holds at once: decoder threads, filters and the encoder's
# look-ahead (measured: 15 for a 4K re-encode); and frames more for each input it decodes
# (measured: a render part of 24 clips at 1280x720 held 1.1 GiB).
VIDEO_FRAMES_HELD = 32
FRAMES_PER_INPUT = 4
# Each decoder of a many-input graph starts its own threads, each with its stack and buffers
# (measured: 264 MiB of address space per input of that part, 6.8 GiB in all, on 8 cores).
INPUT_BYTES = 32 * MIB * ((os.cpu_count() or 4) + 1)
# Each text a graph draws loads a font and its glyphs of its own (measured: 0.77 MiB of address
# space a text for 2000 subtitles of 2000 characters, however many show at once); counted as
# pixels, so the budget in flight holds them too.
TEXT_PIXELS = MIB // BYTES_PER_PIXEL
WAIT_SECONDS = 120.0


@dataclass(frozen=True)
class PixelWork:
    """The pixels one child holds at once, and the inputs beyond its first that it decodes."""

    pixels: int
    inputs: int = 0

    @property
    def megapixels(self) -> int:
        return max(1, math.ceil(self.pixels / 1e6))

    @property
    def memory_limit(self) -> int:
        return FLOOR_BYTES + self.pixels * BYTES_PER_PIXEL + self.inputs * INPUT_BYTES


def frames(*sizes: Tuple[int, int], times: int = 1) -> int:
    """The pixels of these frames, each held `times` over."""
    return times * sum(w * h for w, h in sizes)


UNNAMED = PixelWork(UNNAMED_PIXELS)


def video_work(frame: Tuple[int, int], picture_pixels: int = 0, inputs: int = 0, texts: int = 0) -> PixelWork:
    """A video child: its frames of `frame`'s size (the largest in its graph), beside the
    pixels of the pictures it decodes (each held twice: decoded, then scaled), its inputs
    when it decodes many, and the texts it draws."""
    held = VIDEO_FRAMES_HELD + FRAMES_PER_INPUT * inputs
    return PixelWork(frames(frame, times=held) + 2 * picture_pixels + texts * TEXT_PIXELS, inputs)


def default_budget_megapixels() -> int:
    """Megapixels in flight that fit half the machine's memory."""
    try:
        memory = os.sysconf("SC_PHYS_PAGES") * os.sysconf("SC_PAGE_SIZE")
    except (ValueError, OSError, AttributeError):
        memory = 8 * 1024 * MIB
    return max(1, int(memory // 2 // BYTES_PER_PIXEL // 1_000_000))


_budget = FairGate(default_budget_megapixels())


def budget_megapixels() -> int:
    return _budget.places


def set_budget(megapixels: int) -> None:
    """How many megapixels all ffmpeg children may hold at once (for the whole server)."""
    global _budget
    _budget = FairGate(max(1, megapixels))


@contextmanager
def held(work: Optional[PixelWork]) -> Iterator[None]:
    """Holds the work's megapixels from the shared budget while the block runs."""
    if work is None:
        yield
        return
    budget = _budget
    if work.megapixels > budget.places:
        raise MediaTooLarge(
            f"The work needs {work.megapixels} megapixels at once; this server works on at most "
            f"{budget.places} megapixels at a time"
        )
    step_aside()  # the request loop goes on while this one waits
    if not budget.acquire(WAIT_SECONDS, work.megapixels):
        raise MediaBusy("The server is busy with other large pictures; try again in a moment")
    since = time.monotonic()
    try:
        yield
    finally:
        budget.release(work.megapixels, time.monotonic() - since)


def limit_memory(limit: int) -> None:
    """Runs in the child between fork and exec: caps its address space."""
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


# How ffmpeg words a want of address space: an allocation, a thread's stack, a library.
_OUT_OF_MEMORY = ("cannot allocate memory", "out of memory", "resource temporarily unavailable", "failed to map")


def out_of_memory(code: int, errors: bytes) -> bool:
    """Whether a child that failed under its memory limit failed for want of memory."""
    text = errors.decode("utf-8", "replace").lower()
    return code < 0 or any(words in text for words in _OUT_OF_MEMORY)


def over_limit(work: PixelWork) -> MediaTooLarge:
    return MediaTooLarge(
        f"The work needed more than the {work.memory_limit // MIB} MiB of memory this server gives "
        f"one operation of {work.megapixels} megapixels"
    )
