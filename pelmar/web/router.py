"""A small router: routes are registered per area by the modules under pelmar/routes."""
import json
import re
from dataclasses import dataclass, field
from functools import partial
from pathlib import Path
from typing import Any, Callable, Dict, List, Optional, Tuple
from urllib.parse import unquote

from ..errors import HttpError


# How a route takes its request body.
NO_BODY = "none"  # any body is ignored (GET, DELETE, the no-body POST of the memory flush)
JSON_BODY = "json"  # Content-Type: application/json with a JSON object
MULTIPART = "multipart"  # multipart/form-data upload

MIB = 1024 * 1024
# The most a JSON body may hold, unless its route says otherwise: a prompt, a setting or a
# small record (1 MiB of JSON) with room for the fields around it.
SMALL_BODY = 2 * MIB


@dataclass
class UploadedFile:
    """A file part of an upload, stored in the work folder as it came. The file is removed
    after the request unless a route moves it to a place of its own."""

    field: str
    filename: str
    content_type: str
    path: Path
    size: int

    def head(self, count: int = 64) -> bytes:
        """The file's first bytes (what its kind is told by)."""
        with open(self.path, "rb") as f:
            return f.read(count)

    @property
    def data(self) -> bytes:
        """The whole file in memory: for a picture, which is checked and decoded whole anyway."""
        return self.path.read_bytes()


@dataclass
class Request:
    method: str
    path: str
    query: Dict[str, str]
    headers: Any
    params: Dict[str, str] = field(default_factory=dict)
    body: Any = None  # parsed JSON object for JSON routes
    form: Dict[str, str] = field(default_factory=dict)
    files: Dict[str, List[UploadedFile]] = field(default_factory=dict)

    def file(self, name: str = "file") -> UploadedFile:
        found = self.files.get(name)
        if not found:
            raise HttpError(400, f'Missing file field "{name}"')
        return found[0]


@dataclass
class JsonResponse:
    data: Any
    status: int = 200


@dataclass
class BytesResponse:
    data: bytes
    content_type: str
    status: int = 200
    attachment: Optional[str] = None  # a file name of safe characters: saved, not shown


@dataclass
class FileResponse:
    path: Path
    content_type: str
    cache_control: str = "no-cache"


@dataclass
class WrittenResponse:
    """An answer written as it is made, its length not known ahead (a zip of the files of a
    project): `write(out)` writes the body to `out`, which sends it in chunks as it fills."""

    write: Callable[[Any], None]
    content_type: str
    attachment: Optional[str] = None  # a file name of safe characters: saved, not shown


@dataclass
class StreamResponse:
    """A long-lived answer (the event stream): `run(handler)` writes headers and body itself."""

    run: Callable[[Any], None]


Handler = Callable[[Request], Any]


@dataclass
class Route:
    method: str
    template: str
    handler: Handler
    body: str
    regex: "re.Pattern[str]"
    # Changes something, starts a program or holds a connection: refused to other sites'
    # pages. Every route but a plain read.
    side_effects: bool
    # A side-effect read the page reaches with a plain tag (an EventSource, an <img>), which
    # can send no header of ours: it goes by the fetch metadata alone.
    by_tag: bool = False
    # The largest JSON body read, in bytes; None for the upload limit of multipart routes.
    max_body: Optional[int] = None
    # A short read of what is in memory: answered ahead of the others (web/serve_loop.py).
    light: bool = False


@dataclass(frozen=True)
class Endpoint:
    """One row of an area's route table; `handler(app, req)` is callable without HTTP."""

    method: str
    template: str
    handler: Callable[..., Any]
    body: Optional[str] = None
    side_effects: Optional[bool] = None
    by_tag: bool = False
    max_body: Optional[int] = None
    light: bool = False


def GET(template: str, handler, side_effects: bool = False, by_tag: bool = False, light: bool = False) -> Endpoint:
    """A read; `side_effects` marks one that runs the folder chooser or ffmpeg, or holds a
    stream open. Such a read answers only the page's own client (its header), unless `by_tag`
    marks one the page reaches with a plain tag. `light` marks a short read of what is in
    memory (no file, no database, no lock a writer holds, no parameter in its path), which the
    server answers ahead of the other requests that wait, as it does the page's own files."""
    return Endpoint("GET", template, handler, side_effects=side_effects or by_tag, by_tag=by_tag, light=light)


def POST(template: str, handler, body: Optional[str] = None, max_body: Optional[int] = None) -> Endpoint:
    return Endpoint("POST", template, handler, body, max_body=max_body)


def PUT(template: str, handler, max_body: Optional[int] = None) -> Endpoint:
    return Endpoint("PUT", template, handler, max_body=max_body)


def PATCH(template: str, handler) -> Endpoint:
    return Endpoint("PATCH", template, handler)


def DELETE(template: str, handler) -> Endpoint:
    return Endpoint("DELETE", template, handler)


_PARAM = re.compile(r"\{([a-z_]+)\}")


def _compile(template: str) -> "re.Pattern[str]":
    pattern, pos = "", 0
    for m in _PARAM.finditer(template):
        pattern += re.escape(template[pos : m.start()]) + f"(?P<{m.group(1)}>[^/]+)"
        pos = m.end()
    return re.compile("^" + pattern + re.escape(template[pos:]) + "$")


def _area(path: str) -> str:
    """The first two pieces of a path ("/api/orbek"): routes are looked up among those of theirs."""
    return "/".join(path.split("/", 3)[:3])


class Router:
    def __init__(self) -> None:
        self._routes: List[Route] = []
        # By the area of their template, in the order added; templates with a parameter in it
        # are tried for every path.
        self._by_area: Dict[str, List[Tuple[int, Route]]] = {}
        self._anywhere: List[Tuple[int, Route]] = []

    def add(
        self,
        method: str,
        template: str,
        handler: Handler,
        body: Optional[str] = None,
        side_effects: Optional[bool] = None,
        by_tag: bool = False,
        max_body: Optional[int] = None,
        light: bool = False,
    ) -> None:
        if body is None:
            body = JSON_BODY if method in ("POST", "PUT", "PATCH") else NO_BODY
        if side_effects is None:
            side_effects = method != "GET"
        if max_body is None and body == JSON_BODY:
            max_body = SMALL_BODY
        if light and (method != "GET" or "{" in template):
            raise ValueError(f"{template}: only a GET of a fixed path can be light")
        route = Route(method, template, handler, body, _compile(template), side_effects, by_tag, max_body, light)
        entry = (len(self._routes), route)
        self._routes.append(route)
        area = _area(template)
        if "{" in area:
            self._anywhere.append(entry)
        else:
            self._by_area.setdefault(area, []).append(entry)

    def add_table(self, table, app) -> None:
        """An area's route table, each handler given the app."""
        for row in table:
            handler = partial(row.handler, app)
            self.add(row.method, row.template, handler, row.body, row.side_effects, row.by_tag, row.max_body, row.light)

    def routes(self) -> List[Route]:
        return list(self._routes)

    def light_paths(self) -> frozenset:
        return frozenset(route.template for route in self._routes if route.light)

    def match(self, method: str, raw_path: str) -> Tuple[Route, Dict[str, str]]:
        """Finds the route; path pieces are matched raw and percent-decoded afterwards,
        so an encoded "/" stays inside its piece."""
        allowed = []
        candidates = self._by_area.get(_area(raw_path), [])
        if self._anywhere:
            candidates = sorted(candidates + self._anywhere, key=lambda entry: entry[0])
        for _, route in candidates:
            m = route.regex.match(raw_path)
            if not m:
                continue
            if route.method != method and not (method == "HEAD" and route.method == "GET"):
                allowed.append(route.method)
                continue
            try:
                return route, {k: unquote(v, errors="strict") for k, v in m.groupdict().items()}
            except UnicodeDecodeError:
                raise HttpError(400, "The path is not valid UTF-8")
        if allowed:
            raise HttpError(405, f"Method {method} not allowed here")
        raise HttpError(404, "Not found")


# No body the page sends comes near this; far deeper ones overflow the parser's stack.
MAX_JSON_DEPTH = 64
_SURROGATE = re.compile(r"[\ud800-\udfff]")
# The only way JSON text in UTF-8 holds a surrogate: an escape of one (\uD800 to \uDFFF).
_SURROGATE_ESCAPE = re.compile(r"\\u[dD][89a-fA-F]")


class _NotFinite(ValueError):
    pass


def _refuse_constant(name: str):
    raise _NotFinite(name)


def _finite_float(text: str) -> float:
    value = float(text)
    if value in (float("inf"), float("-inf")):
        raise _NotFinite(text)  # 1e400 would turn into infinity
    return value


def _check_values(value: Any) -> None:
    """Walks the parsed body without recursion: too deep a nesting, or text with a lone
    surrogate (an escape JSON allows but no file, log or encoder takes), is refused."""
    stack = [(value, 0)]
    while stack:
        item, depth = stack.pop()
        if isinstance(item, str):
            if not item.isascii() and _SURROGATE.search(item):
                raise HttpError(400, "Request body holds text that is not valid Unicode")
        elif isinstance(item, (dict, list)):
            if depth >= MAX_JSON_DEPTH:
                raise HttpError(400, "Request body is nested too deeply")
            children = [*item.keys(), *item.values()] if isinstance(item, dict) else item
            stack.extend((child, depth + 1) for child in children)


def _may_hold_faults(text: str) -> bool:
    """Whether the text may nest too deeply or hold an escaped surrogate; when not (fewer
    brackets than the depth allowed, no such escape), its parsed value needs no walk."""
    return text.count("[") + text.count("{") >= MAX_JSON_DEPTH or _SURROGATE_ESCAPE.search(text) is not None


def parse_json_object(raw: bytes) -> Dict[str, Any]:
    try:
        text = raw.decode("utf-8")
        value = json.loads(text, parse_constant=_refuse_constant, parse_float=_finite_float)
    except _NotFinite:
        raise HttpError(400, "Numbers in the request body must be finite")
    except RecursionError:
        raise HttpError(400, "Request body is nested too deeply")
    except (UnicodeDecodeError, ValueError):
        raise HttpError(400, "Request body is not valid JSON")
    if not isinstance(value, dict):
        raise HttpError(400, "Request body must be a JSON object")
    if _may_hold_faults(text):
        _check_values(value)
    return value
