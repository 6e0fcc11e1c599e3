"""GET /api/events: the server-sent event stream."""
from ..web.router import StreamResponse


def register(router, app) -> None:
    def events(req):
        # Each client first learns the readiness, so a page that connects late is not stuck.
        return StreamResponse(lambda handler: app.hub.serve(handler, [("app_status", {"ready": app.ready()})]))

    router.get("/api/events", events)
