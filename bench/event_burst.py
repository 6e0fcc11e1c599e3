"""The real server on port 8000 for the page benchmark, with a burst on demand: each line
"burst" (or "burst previews") on standard input makes 20 running image jobs report 1,000
progress steps within one second through the server's own job queue and event hub, as its
worker publishes them (the preview pictures, when asked for, through each job's own gate);
"sent" is printed once the last one is published. The data folder is a temporary one."""
import shutil
import sys
import tempfile
import threading
import time
from pathlib import Path

from pelmar.app import App
from pelmar.config import Config
from pelmar.jobs.queue import Job
from pelmar.media.picture import Preview
from pelmar.server import SWITCH_INTERVAL, StudioServer

EVENTS = 1000
JOBS = 20
BURST_SECONDS = 1.0
STEPS = EVENTS // JOBS


def burst(app: App, previews: list, with_previews: bool) -> None:
    jobs = [Job("image", {"prompt": f"bench job {n}", "aspect_ratio": "1:1", "seed": n}, None) for n in range(JOBS)]
    start = time.monotonic()
    for job in jobs:
        job.started_at = start
    for n in range(EVENTS):
        wait = start + n * BURST_SECONDS / EVENTS - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        step = n // JOBS + 1
        progress = {"phase": "image", "step": step, "total_steps": STEPS}
        if with_previews:
            progress["preview_b64"] = previews[step - 1]
        # The worker's own way of reporting a step: the item as it lists it, the preview gate,
        # the hub. The jobs stay out of the queue's list, so every page starts with none.
        app.queue._apply(jobs[n % JOBS], {"status": "image_generating", "progress": progress})


def main() -> None:
    data = Path(tempfile.mkdtemp(prefix="pelmar-burst-"))
    sys.setswitchinterval(SWITCH_INTERVAL)  # as the server sets it
    app = App(Config(port=8000, data_dir=data, quiet=True, warmup_seconds=0))
    server = StudioServer(app)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    preview = Preview("bench preview", 7, 1024, 1024)
    previews = [preview.at(step / STEPS) for step in range(1, STEPS + 1)]
    print("ready", flush=True)
    try:
        for line in sys.stdin:
            words = line.split()
            if words[:1] == ["burst"]:
                burst(app, previews, words[1:] == ["previews"])
                print("sent", flush=True)
    finally:
        server.shutdown()
        app.close()
        server.server_close()
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
