"""The character library as other modes read it: the list and the reference pictures.
The storyboard area adds the writing requests to this module."""
from ..errors import HttpError
from ..store import confine
from ..store.characters import public_character
from ..store.names import check_name, media_type
from ..web.files import content_type_for
from ..web.router import GET, FileResponse


def list_characters(app, req):
    return {"characters": [public_character(r) for r in app.characters.values()]}


def reference_file(app, req):
    name = check_name(req.params["name"])
    path = (confine.existing_file(app.config.data_dir, "characters", "refs", name)
            if media_type(name) == "image" else None)
    if path is None:
        raise HttpError(404, "Reference not found")
    return FileResponse(path, content_type_for(path))


ROUTES = (
    GET("/api/orbek/characters", list_characters),
    GET("/api/orbek/characters/refs/{name}", reference_file),
)


def register(router, app) -> None:
    router.add_table(ROUTES, app)
