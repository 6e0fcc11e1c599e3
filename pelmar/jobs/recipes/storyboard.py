"""Storyboard shot jobs: a shot's picture and a shot's video, made like the Imagine and
Animate jobs and then kept as the shot's newest take. A picture job ends at "image_done"
with its address, a video job at "complete" with its own; a video job never reports a
picture, so the shot's still stays as it is."""
from typing import Callable, Optional

from .. import kinds
from ..queue import JobCancelled

# Stores a finished file as the shot's take; the shot's number now, or None once the shot is gone.
Attach = Callable[[str], Optional[int]]


def _kept_as_take(run, url_key: str, attach: Attach, finished: dict):
    def job_run(job):
        result = yield from run(job)
        number = attach(result[url_key].rsplit("/", 1)[-1])
        if number is None:   # the shot or its project was deleted while the job ran
            raise JobCancelled
        # The shot may have moved while the job ran; the finished item names it as it is now.
        return {**finished, url_key: result[url_key], "orbek_shot_number": number}
    return job_run


def shot_image(app, params: dict, attach: Attach):
    return _kept_as_take(kinds.image(app, params), "image_url", attach, {"status": "image_done"})


def shot_video(app, params: dict, attach: Attach):
    return _kept_as_take(kinds.video(app, params), "video_url", attach, {"status": "complete"})
