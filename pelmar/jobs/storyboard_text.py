"""What the stand-in's writing model answers for the storyboard: synopses, a style
recommendation, the breakdown into shots, motion prompts, refined prompts and picture
descriptions. Built from the user's own words so each answer reads as belonging to its
project; a new call gives new wording."""
import random
import re
import secrets
from typing import Callable, List, Optional

from ..catalog.catalogues import BUILTIN_STYLES, KLEIN_ONLY, ZIMAGE_ONLY
from ..store.names import new_id

# (seconds, chip text, fewest shots, most shots)
DURATIONS = (
    (15, "15s", 3, 5),
    (30, "30s", 5, 8),
    (60, "1 min", 8, 15),
    (90, "90s", 12, 20),
    (120, "2 min", 15, 25),
    (180, "3 min", 20, 35),
)
MAX_SHOTS = 40
SYNOPSIS_COUNT = 3

_TONES = (
    "quiet and observational",
    "tense and fast-cut",
    "warm and nostalgic",
    "dreamlike and slow",
    "bold and playful",
    "melancholic and restrained",
)
_APPROACHES = (
    "long lenses and shallow focus",
    "handheld close coverage",
    "symmetrical wide frames",
    "natural light and muted colour",
    "saturated colour and hard shadows",
    "slow tracking shots",
)
_BEATS = (
    "an opening image that sets the place",
    "a first sign that something is about to change",
    "a meeting that shifts the balance",
    "a moment of doubt",
    "a turn nobody expected",
    "the decision",
    "the consequence, seen from a distance",
    "a closing image that answers the first",
)
_INVENTED = (
    ("Mara", "a woman in her thirties, short dark hair, weathered green coat"),
    ("Tobin", "a wiry old man, grey beard, round glasses, wool cap"),
    ("Ines", "a teenage girl, curly red hair, yellow raincoat"),
)
SHOT_TYPES = ("establishing", "medium", "close-up", "over the shoulder", "insert", "wide")
CAMERA_ANGLES = (
    "wide shot",
    "medium shot",
    "close-up",
    "low angle",
    "high angle",
    "over the shoulder",
    "extreme wide shot",
    "medium close-up",
)
_MOVES = (
    "slow push-in",
    "gentle pan left",
    "steady tracking shot",
    "subtle handheld drift",
    "slow pull-back",
    "static frame with light movement",
)
_REFINED = "cinematic composition, detailed lighting, sharp focus"
_STYLE_WORDS = {
    "noir": ("noir", "detective", "night", "crime", "shadow"),
    "anime": ("anime", "manga", "school"),
    "watercolor": ("watercolour", "watercolor", "village", "spring", "gentle"),
    "cinematic": ("city", "rain", "chase", "thriller", "neon"),
    "kodachrome": ("family", "1960", "summer"),
    "clay": ("clay", "snail", "toy", "kids"),
    "lowpoly": ("game", "forest", "fox"),
    "comic": ("hero", "comic", "villain"),
    "oil": ("painting", "still life", "portrait"),
    "ink": ("bamboo", "ink", "mountain"),
}


def _rng() -> random.Random:
    return random.Random(secrets.randbits(64))


def _topic(concept: str, limit: int = 90) -> str:
    words = " ".join((concept or "").split())
    if len(words) <= limit:
        return words or "an untitled story"
    return words[:limit].rsplit(" ", 1)[0] + "…"


def _sentence(text: str) -> str:
    """The concept as a sentence of its own: a capital first, one full stop at the end."""
    text = text.rstrip(" .,;:-")
    if not text:
        return ""
    text = text[0].upper() + text[1:]
    return text if text.endswith(("!", "?", "…")) else text + "."


def duration_options() -> List[dict]:
    return [{"seconds": s, "label": label, "shot_min": lo, "shot_max": hi} for s, label, lo, hi in DURATIONS]


def shot_count(duration: Optional[float]) -> int:
    seconds = duration or 30
    for s, _, lo, hi in DURATIONS:
        if s == seconds:
            return (lo + hi) // 2
    return max(2, min(MAX_SHOTS, round(seconds / 4)))


def synopses(concept: str, duration: Optional[int], characters: List[dict], skip_characters: bool) -> List[dict]:
    rng = _rng()
    topic = _topic(concept)
    out = []
    for tone in rng.sample(_TONES, SYNOPSIS_COUNT):
        cast = (
            []
            if skip_characters
            else (
                [{"name": c["name"], "visual_description": c.get("description", "")} for c in characters]
                or [{"name": n, "visual_description": d} for n, d in rng.sample(_INVENTED, 2)]
            )
        )
        names = " and ".join(c["name"] for c in cast) or "the camera"
        seconds = duration or 30
        beats = sorted(rng.sample(range(len(_BEATS)), 4))
        out.append(
            {
                "id": new_id("syn_"),
                "title": topic[:60],
                "summary": f"{_sentence(topic)} The story is told through {names} in about {seconds} seconds, {tone}.",
                "tone_style": tone.capitalize(),
                "key_moments": [_BEATS[i].capitalize() for i in beats],
                "visual_approach": rng.choice(_APPROACHES).capitalize(),
                "characters": cast,
            }
        )
    return out


def _synopsis_text(synopsis) -> str:
    if isinstance(synopsis, dict):
        return " ".join(str(v) for v in synopsis.values()).lower()
    return str(synopsis).lower()


def style_recommendation(synopsis, concept: str, model: str) -> dict:
    """Three styles the image model can use, the best match to the story's words first."""
    excluded = ZIMAGE_ONLY if model == "klein-9b" else KLEIN_ONLY
    keys = [s["key"] for s in BUILTIN_STYLES if s["key"] not in excluded and not s["key"].endswith("default")]
    names = {s["key"]: s["name"] for s in BUILTIN_STYLES}
    words = _synopsis_text(synopsis) + " " + (concept or "").lower()
    scores = {k: sum(w in words for w in _STYLE_WORDS.get(k, ())) for k in keys}
    rng = _rng()
    ranked = sorted(keys, key=lambda k: (-scores[k], rng.random()))
    best, alt1, alt2 = ranked[:3]
    confidence = min(0.95, 0.6 + 0.1 * scores[best])
    return {
        "recommended_lora": best,
        "recommended_name": names[best],
        "reasoning": f"{names[best]} suits the story's mood and keeps the shots consistent.",
        "confidence": round(confidence, 2),
        "alternative_1": alt1,
        "alternative_1_name": names[alt1],
        "alternative_2": alt2,
        "alternative_2_name": names[alt2],
    }


def _cast_names(synopsis) -> List[str]:
    cast = synopsis.get("characters") if isinstance(synopsis, dict) else None
    names = []
    for c in cast if isinstance(cast, list) else []:
        name = c.get("name") if isinstance(c, dict) else c
        if isinstance(name, str) and name.strip():
            names.append(name.strip())
    return names


def breakdown(synopsis, style_name: str, duration: Optional[int], skip_characters: bool) -> List[dict]:
    """Shot fields in order; the lengths add up to the film's length."""
    rng = _rng()
    count = shot_count(duration)
    total = float(duration or 30)
    length = round(total / count * 2) / 2 or 0.5
    moments = synopsis.get("key_moments") if isinstance(synopsis, dict) else None
    moments = [m for m in moments if isinstance(m, str)] if isinstance(moments, list) else []
    summary = synopsis.get("summary") if isinstance(synopsis, dict) else None
    topic = _topic(summary.split(":")[0] if isinstance(summary, str) else "", 70)
    cast = [] if skip_characters else _cast_names(synopsis)
    shots = []
    for i in range(count):
        beat = moments[i * len(moments) // count] if moments else _BEATS[i * len(_BEATS) // count]
        who = [cast[i % len(cast)]] if cast and rng.random() < 0.7 else []
        subject = f"{who[0]}, " if who else ""
        shots.append(
            {
                "image_prompt": f"{subject}{beat.rstrip('.').lower()}, {topic}, {style_name.lower()} look",
                "recommended_duration": length if i < count - 1 else max(0.5, round(total - length * (count - 1), 1)),
                "shot_type": SHOT_TYPES[i % len(SHOT_TYPES)] if i else "establishing",
                "camera_angle": rng.choice(CAMERA_ANGLES),
                "characters": who,
            }
        )
    return shots


def motion_prompt(shot: dict) -> str:
    rng = _rng()
    subject = (shot.get("image_prompt") or "the scene").split(",")[0].strip() or "the scene"
    return f"{rng.choice(_MOVES).capitalize()} on {subject}; subtle natural motion, steady exposure."


def style_name(key: Optional[str], installed: Callable[[str], Optional[dict]]) -> str:
    """The display name of a style key: a built-in one, an installed one, else the key itself."""
    if not key:
        return ""
    builtin = next((s["name"] for s in BUILTIN_STYLES if s["key"] == key), None)
    return builtin or (installed(key) or {}).get("name") or key


def refine(prompt: str, style_name: str) -> str:
    base = re.sub(r",\s*" + re.escape(_REFINED) + r".*$", "", (prompt or "").strip()) or "a carefully framed scene"
    extra = f", {style_name.lower()} style" if style_name else ""
    return f"{base}, {_REFINED}{extra}"


def describe(name: str, angle: str, data: bytes) -> str:
    """A visual description of an uploaded or generated reference picture."""
    rng = random.Random(int.from_bytes(data[-16:] or b"\0", "big") ^ len(data))
    hair = rng.choice(("short dark hair", "long auburn hair", "cropped grey hair", "curly black hair"))
    clothes = rng.choice(("a worn leather jacket", "a loose linen shirt", "a dark wool coat", "a bright knit sweater"))
    who = name.strip() or "The character"
    return f"{who}, seen from the {angle.replace('_', ' ')}: {hair}, {clothes}, calm expression, even studio light."
