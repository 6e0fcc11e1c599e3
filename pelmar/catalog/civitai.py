"""A small local style catalogue: no outside network is reachable, so search, paging and
downloads work against these entries."""
from ..media.picture import rng_for

BASE_MODELS = ["ZImageTurbo", "Flux.2 Klein 9B", "ZImageBase", "Flux.1 D"]
THEMES = ["Ink", "Neon", "Velvet", "Paper", "Glass", "Rust", "Bloom", "Frost", "Dune", "Coral", "Ember", "Moss"]
FORMS = ["Portrait", "Landscape", "Comic", "Poster", "Sketch", "Film", "Pixel", "Mosaic"]
CREATORS = ["lumen_lab", "kiroshi", "marta.v", "pixelwright", "old_harbour", "studio_nine"]


def _entry(i: int) -> dict:
    rng = rng_for("catalogue", i)
    theme, form = THEMES[i % len(THEMES)], FORMS[(i * 5) % len(FORMS)]
    cid = 400100 + i * 37
    name = f"{theme} {form}" + (" XL" if i % 7 == 0 else "")
    words = [f"{theme.lower()} style", form.lower()]
    return {
        "id": cid, "name": name, "creator": CREATORS[i % len(CREATORS)],
        "downloads": int(200 + rng.random() * 1_500_000), "rating": round(3.5 + rng.random() * 1.5, 2),
        "size_mb": int(30 + rng.random() * 400), "base_model": BASE_MODELS[i % len(BASE_MODELS)],
        "thumbnail_url": f"/api/civitai/thumbnails/{cid}-0.png", "nsfw": i % 9 == 4,
        "trigger_words": words, "download_url": f"https://civitai.com/api/download/models/{cid}",
        "civitai_url": f"https://civitai.com/models/{cid}",
        "sample_images": [{"url": f"/api/civitai/thumbnails/{cid}-{n}.png",
                           "prompt": f"{words[0]}, a {form.lower()} of a lighthouse, variation {n}"} for n in range(3)],
        "description": f"{name}: a {theme.lower()} look for {form.lower()} pictures.",
        "tags": [theme.lower(), form.lower(), "style"], "published": 1000 + i,
    }


CATALOGUE = [_entry(i) for i in range(36)]
BY_ID = {e["id"]: e for e in CATALOGUE}
SORTS = {
    "Most Downloaded": lambda e: -e["downloads"],
    "Newest": lambda e: -e["published"],
    "Highest Rated": lambda e: -e["rating"],
}
PAGE_SIZE = 12


def style_key(name: str) -> str:
    """"custom_" + the lower-cased name with every character outside a-z and 0-9 made "_",
    cut to 80; counted in UTF-16 units as the page's own code counts them."""
    units = name.lower().encode("utf-16-le")
    out = []
    for i in range(0, len(units), 2):
        unit = int.from_bytes(units[i:i + 2], "little")
        ch = chr(unit) if unit < 0xD800 or unit > 0xDFFF else ""
        out.append(ch if ("a" <= ch <= "z" or "0" <= ch <= "9") else "_")
    return "custom_" + "".join(out)[:80]
