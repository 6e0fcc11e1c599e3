"""The event stream."""

ROWS = [
    ("GET", "/api/events", None, 200, []),
]
