"""Route modules, one per area. A new area adds a module with `register(router, app)` and
a line here (and its rows in tests/contract_rows.py)."""
from . import (brisquel, catalogues, character_drafts, characters, civitai, events, harnoval, models, outputs,
               queue, system)

AREAS = (system, events, catalogues, queue, outputs, brisquel, harnoval, models, civitai, characters,
         character_drafts)


def register_all(router, app) -> None:
    for area in AREAS:
        area.register(router, app)
