"""GET /api/events: the server-sent event stream."""
from functools import partial

from ..events import encode_event
from ..web.router import GET, StreamResponse


def _start(app, handler):
    # Streams count towards the connection limit and may not take all of it; when they hold
    # every slot, the oldest gives way to the new one.
    if app.hub.make_room(handler.server.connections.max_streams):
        app.log("warning", "every event stream slot was taken: the oldest stream was closed")
    handler.close_connection = True
    fields = [("Content-Type", "text/event-stream"), ("Cache-Control", "no-cache"), ("X-Accel-Buffering", "no")]
    handler.begin(200, [*fields, *handler.cors_fields()])
    if handler.command == "HEAD":
        return
    # Each client first learns the readiness, so a page that connects late is not stuck.
    first = b"retry: 1000\n\n" + encode_event("app_status", {"ready": app.ready()})
    handler.server.hand_over(handler.request)
    app.hub.attach(handler.request.dup(), first)


def events(app, req):
    return StreamResponse(partial(_start, app))


ROUTES = (GET("/api/events", events, by_tag=True),)  # holds a connection; an EventSource
