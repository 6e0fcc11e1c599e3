"""Route modules, one per area: handlers `fn(app, req)` at module level, listed in the
module's `ROUTES` table, which `register_all` adds to the router. A new area adds a module and a line
here, and its rows file under tests/contract_rows/. Route modules never import each other:
what two areas share lives in jobs/, store/ or the App."""
from . import (
    brisquel,
    catalogues,
    character_drafts,
    character_refs,
    characters,
    civitai,
    events,
    fiskarel,
    harnoval,
    models,
    orbek_generate,
    orbek_projects,
    outputs,
    queue,
    system,
)

AREAS = (
    system,
    events,
    catalogues,
    queue,
    outputs,
    brisquel,
    harnoval,
    models,
    civitai,
    characters,
    character_drafts,
    fiskarel,
    character_refs,
    orbek_projects,
    orbek_generate,
)


def register_all(router, app) -> None:
    for area in AREAS:
        router.add_table(area.ROUTES, app)
