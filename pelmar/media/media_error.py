"""Failures of media children, worded for the user; `status` is the answer to a request that
met one."""


class MediaError(Exception):
    status = 422


class MediaTooLarge(MediaError):
    """The work needs more memory than one child, or all of them together, may hold."""

    status = 413


class MediaBusy(MediaError):
    """Other work holds the places or the megapixels for longer than a call waits."""

    status = 503
