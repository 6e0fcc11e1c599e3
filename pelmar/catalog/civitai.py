"""A local style catalogue of our own making: no outside network is reachable, so search,
paging and downloads work against these entries. Descriptions carry HTML, as catalogue
descriptions do, some of it hostile, so the page's text-only display is exercised."""
from ..media.picture import rng_for

BASE_MODELS = ["ZImageTurbo", "Flux.2 Klein 9B", "ZImageBase", "Flux.1 D", "SDXL 1.0"]
THEMES = ["Ink", "Neon", "Velvet", "Paper", "Glass", "Rust", "Bloom", "Frost", "Dune", "Coral", "Ember", "Moss"]
FORMS = ["Portrait", "Landscape", "Comic", "Poster", "Sketch", "Film", "Pixel", "Mosaic"]
EDITIONS = ["", " XL", " Lite", " v2"]
CREATORS = ["lumen_lab", "kiroshi", "marta.v", "pixelwright", "old_harbour", "studio_nine"]
HOSTILE = [
    '<img src="x" onerror="alert(1)">',
    "<script>alert('catalogue')</script>",
    '<a href="javascript:alert(1)">more</a>',
]
COUNT = 320

# Hand-made entries for the page's edge cases: two names that differ only in case and
# punctuation (one installed key), and a name outside ASCII.
SPECIAL_NAMES = {300: "Ink Style!", 301: "ink style?", 302: "Café Nuit ✨"}


def _description(i: int, name: str, theme: str, form: str, word: str) -> str:
    text = (
        f"<p><strong>{name}</strong>: a {theme.lower()} look for {form.lower()} pictures.</p>"
        f"<ul><li>Trigger: <code>{word}</code></li><li>Strength 0.6 &ndash; 1.0</li></ul>"
    )
    return text + HOSTILE[i % len(HOSTILE)] if i % 25 == 3 else text


def _entry(i: int) -> dict:
    rng = rng_for("catalogue", i)
    theme, form = THEMES[i % len(THEMES)], FORMS[(i // len(THEMES)) % len(FORMS)]
    edition = EDITIONS[(i // (len(THEMES) * len(FORMS))) % len(EDITIONS)]
    cid = 400100 + i * 37
    name = SPECIAL_NAMES.get(i, f"{theme} {form}{edition}")
    words = [f"{theme.lower()} style", form.lower()]
    return {
        "id": cid,
        "name": name,
        "creator": CREATORS[i % len(CREATORS)],
        "downloads": int(200 + rng.random() * 1_500_000),
        "rating": round(3.5 + rng.random() * 1.5, 2),
        "size_mb": int(30 + rng.random() * 400),
        "base_model": BASE_MODELS[i % len(BASE_MODELS)],
        "thumbnail_url": f"/api/civitai/thumbnails/{cid}-0.png",
        "nsfw": i % 9 == 4,
        "trigger_words": words,
        "download_url": f"https://civitai.com/api/download/models/{cid}",
        "civitai_url": f"https://civitai.com/models/{cid}",
        "sample_images": [
            {
                "url": f"/api/civitai/thumbnails/{cid}-{n}.png",
                "prompt": f"{words[0]}, a {form.lower()} of a lighthouse, variation {n}",
            }
            for n in range(3)
        ],
        "description": _description(i, name, theme, form, words[0]),
        "tags": [theme.lower(), form.lower(), "style"],
        "published": 1000 + (i * 7919) % COUNT,
    }


CATALOGUE = [_entry(i) for i in range(COUNT)]
BY_ID = {e["id"]: e for e in CATALOGUE}
# Ties fall back to the id, so a page boundary never moves between two requests.
SORTS = {
    "Most Downloaded": lambda e: (-e["downloads"], e["id"]),
    "Newest": lambda e: (-e["published"], e["id"]),
    "Highest Rated": lambda e: (-e["rating"], e["id"]),
}
PAGE_SIZE = 24


def style_key(name: str) -> str:
    """ "custom_" + the lower-cased name with every character outside a-z and 0-9 made "_",
    cut to 80; counted in UTF-16 units as the page's own code counts them."""
    units = name.lower().encode("utf-16-le")
    out = []
    for i in range(0, len(units), 2):
        unit = int.from_bytes(units[i : i + 2], "little")
        ch = chr(unit) if unit < 0xD800 or unit > 0xDFFF else ""
        out.append(ch if ("a" <= ch <= "z" or "0" <= ch <= "9") else "_")
    return "custom_" + "".join(out)[:80]
