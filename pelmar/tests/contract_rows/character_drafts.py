"""A picture saved as a character draft."""
from .placeholders import PNG

ROWS = [
    (
        "POST",
        "/api/orbek/characters/from-image",
        {"image": PNG, "shot_number": 2},
        200,
        ["character_id", "name", "references[0].type", "references[0].url"],
    ),
]
