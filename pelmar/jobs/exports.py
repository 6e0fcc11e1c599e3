"""The timeline editor's render jobs: one renders at a time, the others wait their turn; the
page polls each by id and may cancel it while it waits or runs."""
import threading
import traceback
from collections import OrderedDict
from pathlib import Path
from typing import Callable, Optional

from ..errors import HttpError
from ..media import ffmpeg
from ..media.render import render
from ..media.render_plan import RenderPlan
from ..store.names import new_id

MAX_WAITING = 8
KEEP_FINISHED = 50
CANCELLED = "Export cancelled"


class Export:
    def __init__(self, plan: RenderPlan):
        self.id = new_id("exp_")
        self.plan = plan
        self.status = "queued"
        self.progress = 0.0
        self.error: Optional[str] = None
        self.output: Optional[dict] = None
        self.stop = threading.Event()

    def answer(self) -> dict:
        out = {"job_id": self.id, "status": self.status, "progress": round(self.progress, 1), "error": self.error}
        if self.output is not None:
            out["output"] = self.output
        return out


class ExportJobs:
    """`temp_dir()` gives a folder for a render to write in; the `keep_as` of each start stores
    the finished film and answers its output record."""

    def __init__(self, temp_dir: Callable, log):
        self._temp_dir = temp_dir
        self._log = log
        self._lock = threading.Lock()
        self._turn = threading.Lock()  # one render at a time: each is a whole-machine ffmpeg run
        self._jobs: "OrderedDict[str, Export]" = OrderedDict()

    def start(self, plan: RenderPlan, suffix: str, keep_as: Callable[[Path], dict]) -> dict:
        job = Export(plan)
        with self._lock:
            waiting = sum(1 for j in self._jobs.values() if j.status == "queued")
            if waiting >= MAX_WAITING:
                raise HttpError(429, "Too many exports are waiting; try again when one has finished")
            self._jobs[job.id] = job
            finished = [k for k, j in self._jobs.items() if j.status in ("done", "error")]
            for key in finished[: max(0, len(finished) - KEEP_FINISHED)]:
                del self._jobs[key]
        threading.Thread(target=self._run, args=(job, suffix, keep_as), name=f"export-{job.id}", daemon=True).start()
        return job.answer()

    def _find(self, job_id: str) -> Export:
        with self._lock:
            job = self._jobs.get(job_id)
        if job is None:
            raise HttpError(404, "Export not found")
        return job

    def status(self, job_id: str) -> dict:
        return self._find(job_id).answer()

    def cancel(self, job_id: str) -> dict:
        job = self._find(job_id)
        with self._lock:
            if job.status in ("done", "error"):
                raise HttpError(409, "The export has already finished")
            job.stop.set()
            if job.status == "queued":  # it never starts; a running one ends with its ffmpeg
                job.status, job.error = "error", CANCELLED
        return {"ok": True, "job_id": job.id}

    def _run(self, job: Export, suffix: str, keep_as: Callable[[Path], dict]) -> None:
        with self._turn:
            with self._lock:
                if job.stop.is_set():
                    return
                job.status = "running"
            try:
                with self._temp_dir() as tmp:
                    target = Path(tmp) / ("render" + suffix)

                    def progress(percent: float) -> None:
                        job.progress = max(job.progress, percent)

                    if not render(job.plan, target, progress, job.stop):
                        job.status, job.error = "error", CANCELLED
                        self._log("info", f"export {job.id} cancelled")
                        return
                    job.output = keep_as(target)
                job.progress, job.status = 100.0, "done"
                self._log("info", f"export {job.id} done: {job.output.get('filename')}")
            except (ffmpeg.MediaError, HttpError, OSError, ValueError) as err:
                job.status, job.error = "error", str(getattr(err, "detail", err)) or "Export failed"
                cause = getattr(err, "cause", None)  # ffmpeg's own words stay in the log
                self._log("error", f"export {job.id} failed: {job.error}" + (f" ({cause})" if cause else ""))
            except Exception:  # a fault of ours: the job fails, the server stays up
                job.status, job.error = "error", "Export failed"
                self._log("error", f"export {job.id} failed: {traceback.format_exc(limit=3)}")
