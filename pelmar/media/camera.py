"""Camera movements of a video made from one picture, as a zoom-and-pan path over it."""
from typing import Optional

# movement -> (zoom at the start, zoom at the end, (x, y) of the view at the start, at the end).
# Zoom 1 shows the whole margin-padded picture; x and y run over the free room, 0 to 1.
_WIDE, _PAN = 1.0, 1.18
_CENTRE = (0.5, 0.5)
CAMERA_PATHS = {
    "static": (_PAN, _PAN, _CENTRE, _CENTRE),
    "dolly in": (_WIDE, 1.4, _CENTRE, _CENTRE),
    "push in": (_WIDE, 1.4, _CENTRE, (0.5, 0.45)),
    "zoom in": (_WIDE, 1.6, _CENTRE, _CENTRE),
    "dolly out": (1.4, _WIDE, _CENTRE, _CENTRE),
    "pull back reveal": (1.6, _WIDE, (0.5, 0.45), _CENTRE),
    "zoom out": (1.6, _WIDE, _CENTRE, _CENTRE),
    "dolly left": (_PAN, _PAN, (1.0, 0.5), (0.0, 0.5)),
    "dolly right": (_PAN, _PAN, (0.0, 0.5), (1.0, 0.5)),
    "tracking shot": (_PAN, _PAN, (0.0, 0.55), (1.0, 0.45)),
    "orbit": (1.25, 1.25, (0.0, 0.5), (1.0, 0.5)),
    "jib up": (_PAN, _PAN, (0.5, 1.0), (0.5, 0.0)),
    "jib down": (_PAN, _PAN, (0.5, 0.0), (0.5, 1.0)),
    "crane shot": (1.3, _WIDE, (0.5, 1.0), (0.5, 0.0)),
}


def zoompan(movement: Optional[str], width: int, height: int, frames: int, fps: int) -> Optional[str]:
    """The ffmpeg filter that moves the view along the movement's path, frame by frame, or
    None for no chosen movement. Only numbers of ours go into the filter."""
    path = CAMERA_PATHS.get(movement or "")
    if path is None:
        return None
    z0, z1, (x0, y0), (x1, y1) = path
    p = f"min(1,on/{max(1, frames - 1)})"
    return (
        f"zoompan=z='{z0}+({z1 - z0:.4f})*{p}'"
        f":x='(iw-iw/zoom)*({x0}+({x1 - x0:.4f})*{p})'"
        f":y='(ih-ih/zoom)*({y0}+({y1 - y0:.4f})*{p})'"
        f":d=1:s={width}x{height}:fps={fps}"
    )
