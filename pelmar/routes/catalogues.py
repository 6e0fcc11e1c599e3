"""Styles, image models and aspect ratios, answered from the moment the server listens."""
from ..catalog.catalogues import (
    ASPECT_RATIOS,
    BUILTIN_STYLES,
    DEFAULT_IMAGE_MODEL,
    IMAGE_MODEL_KEYS,
    IMAGE_MODELS,
    KLEIN_ONLY,
    ZIMAGE_ONLY,
)
from ..errors import HttpError
from ..web.router import GET, PATCH
from . import fields

INSTALLED_CATEGORY = "Your Styles"


def style_entries(app, model=None):
    styles = []
    for s in BUILTIN_STYLES:
        if (model == "klein-9b" and s["key"] in ZIMAGE_ONLY) or (model == "z-image" and s["key"] in KLEIN_ONLY):
            continue
        styles.append({**s, "strength": app.style_strengths.get(s["key"], s["strength"])})
    for item in app.installed_styles.values():
        styles.append(
            {
                "key": item["key"],
                "name": item["name"],
                "category": INSTALLED_CATEGORY,
                "prompt_sample": item.get("prompt_sample", ""),
                "trigger_words": item.get("trigger_words_text", ""),
                "strength": item.get("strength", 1.0),
                "thumbnail_url": item.get("thumbnail_url", ""),
            }
        )
    return styles


def styles(app, req):
    model = req.query.get("model") or None
    if model is not None and model not in IMAGE_MODEL_KEYS:
        # A model the page remembers from another install: its styles are the default model's.
        model = DEFAULT_IMAGE_MODEL
    entries = style_entries(app, model)
    categories = []
    for s in entries:
        if s["category"] not in categories:
            categories.append(s["category"])
    return {"styles": entries, "categories": categories}


def style_strength(app, req):
    key = req.params["key"]
    strength = fields.number(req.body, "strength", None, 0, 5)
    if strength is None:
        raise HttpError(400, "strength is required")
    if key in app.installed_styles:
        app.installed_styles.update(key, {"strength": strength})
    elif key in {s["key"] for s in BUILTIN_STYLES}:
        app.style_strengths.put(key, strength)
    else:
        raise HttpError(404, "Unknown style")
    return {"ok": True, "key": key, "strength": strength}


ROUTES = (
    GET("/api/styles", styles),
    PATCH("/api/styles/{key}/strength", style_strength),
    GET("/api/image-models", lambda app, req: {"models": IMAGE_MODELS}),
    GET("/api/aspect-ratios", lambda app, req: {"ratios": ASPECT_RATIOS}),
)
