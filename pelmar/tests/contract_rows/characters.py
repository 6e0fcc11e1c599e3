"""The character library (read side)."""

ROWS = [
    ("GET", "/api/orbek/characters", None, 200, ["characters"]),
    ("GET", "/api/orbek/characters/refs/{image}", None, 404, []),  # not a reference; served ones: test_characters
]
