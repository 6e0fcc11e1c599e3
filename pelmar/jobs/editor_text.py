"""What the stand-in's writing model suggests for a gap in the edit: the user's words, or a
bridge between the clips on either side, with a camera move and a light. A new call gives new
wording."""
import random
import secrets
from typing import Optional

from .markers import strip_markers

_MOVES = (
    "slow push-in",
    "gentle pan across the scene",
    "steady tracking shot",
    "slow pull-back",
    "static frame with drifting light",
    "subtle handheld drift",
)
_LIGHTS = (
    "soft natural light",
    "golden hour light",
    "cool overcast light",
    "warm practical lights",
    "high-contrast evening light",
)
MAX_DESCRIPTION = 80


def _short(text: str) -> str:
    words = " ".join(strip_markers(text).split())
    if len(words) <= MAX_DESCRIPTION:
        return words
    return words[:MAX_DESCRIPTION].rsplit(" ", 1)[0] + "…"


def gap_prompt(context: str, before: Optional[str], after: Optional[str]) -> str:
    """A prompt for the stretch between `before` and `after` (descriptions of the clips
    around it, or None where the gap is at an end or the clip is not ours)."""
    rng = random.Random(secrets.randbits(64))
    subject = _short(context or "")
    before, after = (_short(d) if d else "" for d in (before, after))
    if subject:
        parts = [subject]
        if before:
            parts.append(f"continuing from {before}")
        if after:
            parts.append(f"leading into {after}")
    elif before and after:
        parts = [f"A bridging shot from {before} to {after}"]
    elif before:
        parts = [f"A continuation of {before}"]
    elif after:
        parts = [f"A lead-in to {after}"]
    else:
        parts = ["An establishing shot that sets the scene"]
    return ", ".join(parts + [rng.choice(_MOVES), rng.choice(_LIGHTS)])
