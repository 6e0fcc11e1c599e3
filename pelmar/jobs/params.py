"""What the server fills into a job's parameters: a fresh seed, the enhanced prompt."""
import secrets

from ..catalog.catalogues import BUILTIN_STYLES
from .markers import strip_markers


def new_seed() -> int:
    return secrets.randbelow(2147483647)


def seed_or_new(seed) -> int:
    return new_seed() if seed is None else seed


def enhance_prompt(prompt: str, style_key: str, enhance: bool) -> str:
    if not enhance or not prompt.strip():
        return ""
    style = next((s for s in BUILTIN_STYLES if s["key"] == style_key), None)
    words = f", {style['trigger_words']}" if style and style["trigger_words"] else ""
    return f"{strip_markers(prompt).rstrip('. ')}{words}, rich detail, balanced composition, natural light"
