"""Jobs that the request asking for them waits for: queued like every other job (so they take
their turn on the graphics card, show in the queue and can be stopped there), and answered
with their finished item."""
import time

from ..errors import HttpError
from ..turns import step_aside
from .queue import FINISHED

POLL_SECONDS = 0.05


def finished_item(queue, job_id: str) -> dict:
    """The job's last item once it completed; a failure or a cancel is raised as the answer."""
    step_aside()  # the request loop goes on while this waits
    while True:
        item = queue.get(job_id)
        if item is None:
            raise HttpError(500, "The job was lost")
        if item["status"] in FINISHED:
            break
        time.sleep(POLL_SECONDS)
    if item["status"] == "cancelled":
        raise HttpError(409, "Generation cancelled")
    if item["status"] == "failed":
        raise HttpError(500, item.get("error") or "Generation failed")
    return item
