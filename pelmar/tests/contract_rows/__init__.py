"""The server's API contract as the page uses it: one row per endpoint, one file per route
module under pelmar/routes (named alike), joined here.

Each row: (method, path, body, expected status, answer fields the page reads). Placeholders
in braces are filled from the fixture of test_contract (uploaded and generated files, a saved
voice, an installed style). A body of UPLOAD(field...) sends a multipart form; "fields" are
dotted paths, with [0] for the first list entry. A new area adds its file and a line below."""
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
    page,
    queue,
    system,
)

# Run in this order: the queue's rows come early, while the fixture's pending job still waits.
AREAS = (
    events,
    page,
    catalogues,
    queue,
    outputs,
    system,
    models,
    brisquel,
    harnoval,
    civitai,
    characters,
    character_drafts,
    fiskarel,
    character_refs,
    orbek_generate,
    orbek_projects,
)
ROWS = [row for area in AREAS for row in area.ROWS]
