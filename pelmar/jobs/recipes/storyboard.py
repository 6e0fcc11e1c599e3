"""Storyboard shot jobs: a shot's picture and a shot's video, made like the Imagine and
Animate jobs and then kept as the shot's newest take. A picture job ends at "image_done"
with its address, a video job at "complete" with its own; a video job never reports a
picture, so the shot's still stays as it is. Every update names the shot by its number at
that moment, so progress and result follow a shot that was moved meanwhile."""
from typing import Callable, Optional

from .. import kinds
from ..queue import JobCancelled

# The shot's number now, or None once the shot or its project is gone.
Where = Callable[[], Optional[int]]
# Stores a finished file as the shot's take; the shot's number then, or None once it is gone.
Attach = Callable[[str], Optional[int]]


def _kept_as_take(run, url_key: str, where: Where, attach: Attach, finished: dict):
    def job_run(job):
        steps = run(job)
        try:
            update = next(steps)
            while True:
                number = where()
                if number is None:  # deleted while the job ran: nothing to make it for
                    raise JobCancelled
                yield {**update, "orbek_shot_number": number}
                update = next(steps)
        except StopIteration as done:
            result = done.value
        number = attach(result[url_key].rsplit("/", 1)[-1])
        if number is None:
            raise JobCancelled
        return {**finished, url_key: result[url_key], "orbek_shot_number": number}

    return job_run


def shot_image(app, params: dict, where: Where, attach: Attach):
    return _kept_as_take(kinds.image(app, params), "image_url", where, attach, {"status": "image_done"})


def shot_video(app, params: dict, where: Where, attach: Attach):
    return _kept_as_take(kinds.video(app, params), "video_url", where, attach, {"status": "complete"})
