"""GET /api/events: the server-sent event stream."""
from functools import partial

from ..events import encode_event
from ..web.router import GET, StreamResponse


def _start(app, handler):
    # Streams count towards the connection limit and may not take all of it; when they hold
    # every slot, the oldest gives way to the new one.
    if app.hub.make_room(handler.server.connections.max_streams):
        app.log("warning", "every event stream slot was taken: the oldest stream was closed")
    handler.send_response(200)
    handler.send_header("Content-Type", "text/event-stream")
    handler.send_header("Cache-Control", "no-cache")
    handler.send_header("Connection", "close")
    handler.send_header("X-Accel-Buffering", "no")
    handler.cors_headers()
    handler.end_headers()
    handler.wfile.flush()
    if handler.command == "HEAD":
        return
    # Each client first learns the readiness, so a page that connects late is not stuck.
    first = b"retry: 1000\n\n" + encode_event("app_status", {"ready": app.ready()})
    handler.server.hand_over(handler.request)
    app.hub.attach(handler.request.dup(), first)


def events(app, req):
    return StreamResponse(partial(_start, app))


ROUTES = (GET("/api/events", events, by_tag=True),)  # holds a connection; an EventSource


def register(router, app) -> None:
    router.add_table(ROUTES, app)
