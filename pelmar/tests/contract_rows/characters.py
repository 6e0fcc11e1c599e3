"""The character library's records."""

ROWS = [
    ("GET", "/api/orbek/characters", None, 200, ["characters"]),
    (
        "POST",
        "/api/orbek/characters",
        {
            "name": "Night Owl",
            "description": "a tall woman in a grey coat",
            "tags": [],
            "style": "realistic",
            "handle": "",
            "guided_choices": {"gender": "Female"},
        },
        200,
        ["character_id", "name", "description", "tags", "style", "handle", "references", "validation_passed"],
    ),
    ("PUT", "/api/orbek/characters/{character_id}", {"tags": ["hero"]}, 200, ["character_id", "tags"]),
    ("DELETE", "/api/orbek/characters/{spare_character_id}", None, 200, []),
    ("GET", "/api/orbek/characters/refs/{image}", None, 404, []),  # not a reference; served ones: test_characters
]
