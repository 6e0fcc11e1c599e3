"""What rows may use beside the fixture's names in braces."""

PNG = "{png_b64}"


def UPLOAD(kind, **fields):
    """A multipart form with a fixture file of `kind` (png, mp4, wav) and these text fields."""
    return ("multipart", kind, fields)
