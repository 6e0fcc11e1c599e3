"""Failures with a status and a readable "detail", raised at any layer and answered by the
HTTP handler; kept apart from web/ so jobs/ and store/ need nothing of the HTTP layer."""


class HttpError(Exception):
    """An answer with a status outside 2xx and a readable "detail" text."""

    def __init__(self, status: int, detail: str):
        super().__init__(detail)
        self.status = status
        self.detail = detail
