"""The built page at the server's root (served by the handler, not by an area)."""

ROWS = [
    ("GET", "/", None, 200, []),
]
