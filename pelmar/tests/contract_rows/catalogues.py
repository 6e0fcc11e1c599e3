"""Styles, image models and aspect ratios."""

ROWS = [
    (
        "GET",
        "/api/styles",
        None,
        200,
        [
            "styles[0].key",
            "styles[0].name",
            "styles[0].category",
            "styles[0].prompt_sample",
            "styles[0].trigger_words",
            "styles[0].strength",
            "categories",
        ],
    ),
    ("GET", "/api/styles?model=klein-9b", None, 200, ["styles[0].key", "categories"]),
    ("GET", "/api/image-models", None, 200, ["models[0].key", "models[0].name"]),
    ("GET", "/api/aspect-ratios", None, 200, ["ratios[0].key", "ratios[0].width", "ratios[0].height"]),
    ("PATCH", "/api/styles/cinematic/strength", {"strength": 1.2}, 200, []),
]
