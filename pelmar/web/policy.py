"""The studio's rules of who may call: the Host and Origin a request must carry, the fetch
metadata and client header of calls with side effects, and the CORS fields of answers."""
from typing import List, Optional, Tuple

from ..errors import HttpError

# The page's own client sends this on every call. A plain tag (<img>, a link, a form) cannot,
# and another origin's fetch that sets it needs a pre-flight, which the Origin rule refuses.
CLIENT_HEADER = "X-Ostrelo-Client"
CLIENT_VALUE = "studio"
# Where a request may come from, by its fetch metadata: our own page, or no page at all.
_OWN_SITES = ("same-origin", "none")

PREFLIGHT_FIELDS = [
    ("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS"),
    ("Access-Control-Allow-Headers", f"Content-Type, {CLIENT_HEADER}"),
    ("Access-Control-Max-Age", "600"),
]


def caller_origin(headers, allowed_hosts, allowed_origins) -> Optional[str]:
    """The Origin the answer's CORS fields name (None: the request carried none). A foreign
    Host means a DNS-rebinding page or a misaddressed client; a foreign Origin another site."""
    host = (headers.get("Host") or "").strip().lower()
    if host not in allowed_hosts:
        raise HttpError(403, "Host not allowed")
    origin = headers.get("Origin")
    if origin is not None and origin not in allowed_origins:
        raise HttpError(403, "Origin not allowed")
    return origin


def refuse_foreign_caller(route, headers, origin: Optional[str]) -> None:
    """A route with side effects answers only our own page. A request another page made
    (another site, or another port of localhost) without an Origin of ours is an <img>, a
    link or a form it planted: browsers send Origin on every fetch that can read the answer,
    and ours passed the Origin rule already. A side-effect read must also carry the client's
    header, which no tag can set."""
    if not route.side_effects:
        return
    site = (headers.get("Sec-Fetch-Site") or "").strip().lower()
    if site and site not in _OWN_SITES and origin is None:
        raise HttpError(403, "Cross-site request refused")
    if route.method == "GET" and not route.by_tag and headers.get(CLIENT_HEADER) != CLIENT_VALUE:
        raise HttpError(403, f"Refused: the studio's own requests carry the {CLIENT_HEADER} header")


def cors_fields(origin: Optional[str]) -> List[Tuple[str, str]]:
    if not origin:
        return []
    return [("Access-Control-Allow-Origin", origin), ("Vary", "Origin")]
