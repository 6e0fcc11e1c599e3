"""Writing .cube 3-D colour look-up tables."""
from typing import Callable, Tuple

from ..turns import waits

ColourFn = Callable[[float, float, float], Tuple[float, float, float]]


@waits  # every point of the table: CPU work
def cube_text(title: str, size: int, fn: ColourFn) -> str:
    """The table of `fn` sampled on a cube of `size` points a side, rows in the order the
    format has them (red changes fastest, then green, then blue), values held to 0..1."""
    step = size - 1
    lines = [f'TITLE "{title}"', f"LUT_3D_SIZE {size}", "DOMAIN_MIN 0.0 0.0 0.0", "DOMAIN_MAX 1.0 1.0 1.0"]
    for b in range(size):
        for g in range(size):
            for r in range(size):
                out = fn(r / step, g / step, b / step)
                lines.append(" ".join(f"{max(0.0, min(1.0, c)):.6f}" for c in out))
    return "\n".join(lines) + "\n"
