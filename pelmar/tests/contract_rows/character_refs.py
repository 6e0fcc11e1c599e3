"""A character's reference pictures and a character from a photo."""
from .placeholders import PNG

ROWS = [
    (
        "POST",
        "/api/orbek/characters/from-upload",
        {
            "image": PNG,
            "name": "Photo",
            "angle_type": "back",
            "style": "realistic",
            "guided_choices": {"age": "Adult"},
            "file_name": "mira.png",
        },
        200,
        ["character_id", "description"],
    ),
    (
        "POST",
        "/api/orbek/characters/{character_id}/generate-refs?phase=front",
        None,
        200,
        ["character_id", "references[0].type", "references[0].url", "references[0].shot_number"],
    ),
    ("POST", "/api/orbek/characters/{character_id}/refs/2/regenerate", None, 200, ["references"]),
    (
        "POST",
        "/api/orbek/characters/{character_id}/refs/1/edit",
        {"instruction": "add a hat", "seed": 42},
        200,
        ["references"],
    ),
    (
        "POST",
        "/api/orbek/characters/{character_id}/propagate-edit",
        {"instruction": "add a hat", "source_shot": 1, "target_shots": [2, 3], "seed": 42},
        200,
        ["character.references"],
    ),
    ("POST", "/api/orbek/characters/{character_id}/redescribe", {"angle_type": "front"}, 200, ["description"]),
]
