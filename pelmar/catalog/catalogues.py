"""The fixed lists the studio offers: styles, sizes, models, presets, voices, genres."""
import math

# Every ratio the Imagine and Animate sliders offer, tall to wide; sides are multiples of 16.
ASPECT_RATIOS = [
    {"key": "9:21", "width": 672, "height": 1568},
    {"key": "1:2", "width": 720, "height": 1440},
    {"key": "9:16", "width": 768, "height": 1344},
    {"key": "2:3", "width": 832, "height": 1248},
    {"key": "3:4", "width": 896, "height": 1184},
    {"key": "1:1", "width": 1024, "height": 1024},
    {"key": "4:3", "width": 1184, "height": 896},
    {"key": "3:2", "width": 1248, "height": 832},
    {"key": "16:9", "width": 1344, "height": 768},
    {"key": "2:1", "width": 1440, "height": 720},
    {"key": "21:9", "width": 1568, "height": 672},
]
RATIO_BY_KEY = {r["key"]: r for r in ASPECT_RATIOS}


def _ratio_of_key(key: str) -> float:
    w, h = key.split(":")
    return float(w) / float(h)


def nearest_ratio(width: int, height: int) -> str:
    """The offered ratio closest to a picture's shape (compared on a log scale, so that
    tall and wide pictures are judged alike)."""
    shape = math.log(width / height)
    return min(RATIO_BY_KEY, key=lambda k: abs(math.log(_ratio_of_key(k)) - shape))


IMAGE_MODELS = [
    {"key": "z-image", "name": "Z-Image Turbo"},
    {"key": "klein-9b", "name": "Klein 9B"},
]
IMAGE_MODEL_KEYS = {m["key"] for m in IMAGE_MODELS}
DEFAULT_IMAGE_MODEL = IMAGE_MODELS[0]["key"]


def _style(key, name, category, sample, words="", strength=1.0):
    return {
        "key": key,
        "name": name,
        "category": category,
        "prompt_sample": sample,
        "trigger_words": words,
        "strength": strength,
    }


BUILTIN_STYLES = [
    _style("default", "Default", "Essentials", "a quiet harbour at dawn, soft light"),
    _style("klein_default", "Klein Default", "Essentials", "a portrait in window light"),
    _style("cinematic", "Cinematic", "Film", "a rain-soaked street at night, neon reflections", "cinematic still", 0.9),
    _style("noir", "Film Noir", "Film", "a detective under a street lamp", "film noir, high contrast", 1.0),
    _style("kodachrome", "Kodachrome", "Film", "a family picnic in 1962", "kodachrome photo", 0.8),
    _style("watercolor", "Watercolour", "Painting", "a mountain village in spring", "watercolor painting", 1.0),
    _style("oil", "Oil Painting", "Painting", "a still life with lemons", "oil on canvas", 1.0),
    _style("ink", "Ink Wash", "Painting", "bamboo in the wind", "sumi-e ink", 1.1),
    _style("anime", "Anime", "Illustration", "a girl on a rooftop at sunset", "anime key visual", 1.0),
    _style("comic", "Comic Book", "Illustration", "a hero landing in the city", "comic book panel", 1.0),
    _style("lowpoly", "Low Poly", "3D", "a fox in a forest", "low poly render", 0.9),
    _style("clay", "Claymation", "3D", "a snail at a bus stop", "clay animation", 1.0),
]
KLEIN_ONLY = {"klein_default"}
ZIMAGE_ONLY = {"default"}

VELUNT_PRESETS = [
    {"key": "anime_look", "name": "Anime Look", "category": "Stylise", "prompt_sample": "anime style, clean lines"},
    {"key": "oil_paint", "name": "Oil Paint", "category": "Stylise", "prompt_sample": "thick oil paint strokes"},
    {"key": "claymation", "name": "Claymation", "category": "Stylise", "prompt_sample": "clay figures"},
    {"key": "golden_hour", "name": "Golden Hour", "category": "Relight", "prompt_sample": "warm evening light"},
    {"key": "night_city", "name": "Night City", "category": "Relight", "prompt_sample": "neon night"},
    {
        "key": "recolour",
        "name": "Recolour",
        "category": "Colour",
        "prompt_sample": "",
        "parameters": [{"name": "color", "type": "color", "label": "Target colour", "default": "#d4915a"}],
    },
    {
        "key": "duotone",
        "name": "Duotone",
        "category": "Colour",
        "prompt_sample": "two-tone print",
        "parameters": [
            {"name": "shadows", "type": "color", "label": "Shadows", "default": "#1d2b53"},
            {"name": "highlights", "type": "color", "label": "Highlights", "default": "#ffd6a5"},
        ],
    },
]
VELUNT_CATEGORIES = ["Stylise", "Relight", "Colour"]

# (key, display name, category, hue shift in degrees, saturation)
RESTYLE_STYLES = [
    ("ghibli", "Soft Animation", "Illustration", 15, 1.3),
    ("pop_art", "Pop Art", "Illustration", 120, 2.0),
    ("sepia", "Sepia Print", "Photo", 30, 0.35),
    ("cyberpunk", "Cyberpunk", "Photo", 250, 1.6),
    ("pastel", "Pastel", "Painting", 330, 0.6),
    ("monochrome", "Monochrome", "Photo", 0, 0.0),
]

MUSIC_GENRES = [
    {"key": k, "name": n}
    for k, n in [
        ("pop", "Pop"),
        ("rock", "Rock"),
        ("electronic", "Electronic"),
        ("hiphop", "Hip-Hop"),
        ("jazz", "Jazz"),
        ("classical", "Classical"),
        ("ambient", "Ambient"),
        ("folk", "Folk"),
        ("lofi", "Lo-fi"),
        ("cinematic", "Cinematic"),
    ]
]
MUSIC_LANGUAGES = [
    {"code": c, "name": n}
    for c, n in [
        ("en", "English"),
        ("it", "Italian"),
        ("es", "Spanish"),
        ("fr", "French"),
        ("de", "German"),
        ("ja", "Japanese"),
        ("zh", "Chinese"),
        ("ko", "Korean"),
    ]
]
# The code is what a voice job sends as its language; "Auto" is the page's default choice.
VOICE_LANGUAGES = [{"code": "Auto", "name": "Auto-detect"}] + [
    {"code": n, "name": n} for n in ("English", "Italian", "Spanish", "French", "German", "Japanese", "Chinese")
]
VOICE_SPEAKERS = [
    {"id": "Vivian", "name": "Vivian", "tag": "warm"},
    {"id": "Ryan", "name": "Ryan", "tag": "calm"},
    {"id": "Serena", "name": "Serena", "tag": "bright"},
    {"id": "Dylan", "name": "Dylan", "tag": "deep"},
    {"id": "Aiden", "name": "Aiden"},
]
# (id, name, language (a voice language code), two-letter country code (the page shows its
# flag), gender, pitch in Hz of the synthetic reference)
VOICE_PRESETS = [
    ("narrator_uk", "Narrator", "English", "GB", "M", 110),
    ("giulia", "Giulia", "Italian", "IT", "F", 210),
    ("lucia", "Lucía", "Spanish", "ES", "F", 220),
    ("louis", "Louis", "French", "FR", "M", 120),
]

# (key, display name, tier, size in MB). All installed at first start, as every job runs with
# them; PELMAR_MISSING_MODELS takes some away.
MODEL_INVENTORY = [
    ("z_image_turbo", "Z-Image Turbo", "starter", 12300),
    ("video_core", "Video Core 2B", "starter", 9800),
    ("text_encoder", "Text Encoder", "starter", 4700),
    ("klein_9b", "Klein 9B", "feature", 17400),
    ("ace_step_sft", "ACE-Step SFT", "feature", 3500),
    ("ace_step_base", "ACE-Step Base", "feature", 3500),
    ("ace_step_lm", "ACE-Step Lyrics LM", "feature", 1800),
    ("hunyuan_foley", "Hunyuan Foley", "feature", 8600),
    ("qwen_tts", "Qwen TTS", "feature", 2400),
    ("seedvr2", "SeedVR2 Enhancer", "feature", 6100),
    ("rife", "RIFE Interpolation", "feature", 120),
    ("lora_film_grain", "Film Grain LoRA", "style", 220),
    ("lora_ink", "Ink Wash LoRA", "style", 180),
]
MODEL_TIERS = ["starter", "feature", "style"]
SOUND_MODEL_KEYS = ["ace_step_sft", "ace_step_base", "ace_step_lm", "hunyuan_foley", "qwen_tts"]

# (key, label, what the table does to (r, g, b) in 0..1)
# (key, label, edge length of the cube, colour function on 0..1). The smooth colour moves
# need few points; the curved ones use the finer cube.
LUTS = [
    ("warm_sunset", "Warm Sunset", 17, lambda r, g, b: (min(1, r * 1.12 + 0.03), g * 1.02, b * 0.85)),
    ("cool_morning", "Cool Morning", 17, lambda r, g, b: (r * 0.88, g * 0.98, min(1, b * 1.12 + 0.03))),
    ("teal_orange", "Teal & Orange", 33, lambda r, g, b: (min(1, r * 1.1), g, min(1, b * 0.9 + (1 - r) * 0.12))),
    (
        "bleach_bypass",
        "Bleach Bypass",
        17,
        lambda r, g, b: tuple(0.6 * c + 0.4 * (0.3 * r + 0.59 * g + 0.11 * b) for c in (r, g, b)),
    ),
    ("mono_silver", "Mono Silver", 17, lambda r, g, b: (0.3 * r + 0.59 * g + 0.11 * b,) * 3),
    (
        "faded_film",
        "Faded Film",
        33,
        lambda r, g, b: tuple(0.06 + 0.88 * (3 * c * c - 2 * c * c * c) for c in (r, g, b)),
    ),
]
