"""The job queue: one worker runs jobs in order; every change goes out as "item_updated".

The number of waiting jobs is bounded. Readers (the queue list, readiness, counts) never take
the lock: each job keeps the item of its last change, replaced whole and never edited, and
the list of jobs is a tuple replaced whole, so a reader sees one consistent state without
waiting on a worker or a burst of submissions. The list's JSON text is made once per change
and kept for every reader until the next one."""
import json
import threading
import time
import traceback
from collections import OrderedDict, deque
from typing import Callable, Generator, Optional, Tuple

from ..store.files import disk_full
from ..store.names import new_id
from ..errors import HttpError
from .markers import failure_for
from .previews import PreviewGate

ITEM_FIELDS = (
    "prompt",
    "video_prompt",
    "enhanced_prompt",
    "style",
    "aspect_ratio",
    "camera_movement",
    "character_ids",
    "seed",
    "image_url",
    "video_url",
    "audio_url",
    "orbek_project_id",
    "orbek_shot_number",
)
# A storyboard shot picture ends at "image_done": it is finished too.
FINISHED = ("complete", "image_done", "failed", "cancelled")
KEEP_FINISHED = 200  # finished items kept for GET /queue; older ones are forgotten


def whole(progress: dict) -> dict:
    """The progress a finished job reports: its last phase done, not still at the step it
    announced before its final work (a video stays "encoding" 0 of 1 while ffmpeg runs)."""
    out = dict(progress)
    if isinstance(out.get("total_steps"), (int, float)):
        out["step"] = out["total_steps"]
    if isinstance(out.get("total"), (int, float)):
        out["frame"] = out["total"]
    return out


class JobFailed(Exception):
    """A job's own failure, with the text the page shows."""


class JobCancelled(Exception):
    pass


class Job:
    def __init__(self, mode: str, fields: dict, run: Callable, texts=()):
        self.id = new_id("job_")
        self.mode = mode
        self.status = "pending"
        self.progress: dict = {}
        self.error: Optional[str] = None
        self.fields = {k: fields.get(k) for k in ITEM_FIELDS}
        self.fields["character_ids"] = list(fields.get("character_ids") or [])
        self.run = run
        self.failure = failure_for(texts)  # a test marker's failure, if any
        self.cancel_requested = threading.Event()
        self.started_at: Optional[float] = None
        self.previews = PreviewGate()
        self.published = self.item()

    def item(self) -> dict:
        out = {
            "id": self.id,
            "mode": self.mode,
            "status": self.status,
            "progress": dict(self.progress),
            "error": self.error,
        }
        out.update(self.fields)
        return out


class JobQueue:
    def __init__(
        self,
        publish: Callable[[str, object], None],
        step_seconds: float,
        log: Callable[[str, str], None],
        max_pending: int = 100,
    ):
        self._publish = publish
        self._step = step_seconds
        self._log = log
        self._max_pending = max_pending
        self._jobs: "OrderedDict[str, Job]" = OrderedDict()
        self._listed: Tuple[Job, ...] = ()  # the jobs in order, for readers without the lock
        self._changes = 0  # counts every change to the list or an item
        self._encoded: Tuple[int, bytes] = (-1, b"")  # the list's JSON and the change it shows
        self._active = 0  # waiting jobs and the running one
        self._pending: deque = deque()
        self._lock = threading.Lock()
        self._wake = threading.Condition(self._lock)
        self._stopping = False
        self.running: Optional[Job] = None
        self._worker = threading.Thread(target=self._work, name="pelmar-jobs", daemon=True)
        self._worker.start()

    # --- the page's side ------------------------------------------------------------------------

    def submit(self, mode: str, fields: dict, run: Callable[[Job], Generator], texts=()) -> dict:
        job = Job(mode, fields, run, texts)
        with self._lock:
            if len(self._pending) >= self._max_pending:
                raise HttpError(
                    429,
                    f"The queue is full: {len(self._pending)} jobs are waiting. " "Try again when some have finished.",
                )
            self._jobs[job.id] = job
            self._listed = self._listed + (job,)
            self._changes += 1
            self._pending.append(job)
            self._count()
            item = job.published
            # Announced before the worker can take it, so "pending" is always the first event.
            self._publish("item_updated", item)
            self._wake.notify()
        self._log("info", f"queued {mode} job {job.id}")
        return dict(item)

    def items(self):
        return [job.published for job in self._listed]

    def items_json(self) -> bytes:
        """{"items": [...]} as JSON text, encoded again only after a change."""
        changes = self._changes  # read first: a change while encoding leaves the text marked stale
        cached = self._encoded
        if cached[0] != changes:
            cached = (changes, json.dumps({"items": self.items()}, separators=(",", ":")).encode("utf-8"))
            self._encoded = cached
        return cached[1]

    def get(self, job_id: str) -> Optional[dict]:
        job = self._jobs.get(job_id)
        return dict(job.published) if job else None

    def cancel(self, job_id: str) -> dict:
        with self._lock:
            job = self._jobs.get(job_id)
            if job is None:
                raise HttpError(404, "No such job")
            if job.status in FINISHED:
                raise HttpError(409, f"The job is already {job.status}")
            job.cancel_requested.set()
            if job is not self.running:
                self._pending.remove(job)
                self._count()
                job.status = "cancelled"
                item = job.published = job.item()
                self._changes += 1
            else:
                item = None  # the worker stops it at its next step
        if item:
            self._log("info", f"cancelled job {job_id}")
            self._publish("item_updated", item)
        return {"id": job_id, "cancelled": True}

    def active_count(self) -> int:
        return self._active

    def _count(self) -> None:
        self._active = len(self._pending) + (1 if self.running else 0)

    def stop(self) -> None:
        with self._lock:
            self._stopping = True
            self._wake.notify()

    # --- the worker's side ----------------------------------------------------------------------

    def _apply(self, job: Job, update: dict) -> None:
        with self._lock:
            if "status" in update:
                job.status = update["status"]
            if "progress" in update:
                job.progress = dict(update["progress"])
            for key in ITEM_FIELDS:
                if key in update:
                    job.fields[key] = update[key]
            if job.started_at is not None:
                job.progress["elapsed"] = round(time.monotonic() - job.started_at, 2)
            if job.status in FINISHED:
                # The result stands in for the picture in progress; the list and every later
                # answer would otherwise carry that picture for good.
                job.progress.pop("preview_b64", None)
            else:
                job.progress = job.previews.take(job.progress, time.monotonic())
            item = job.published = job.item()
            # A picture goes out once: an update that brings none does not send it again.
            job.progress.pop("preview_b64", None)
            self._changes += 1
        self._publish("item_updated", item)

    def _wait_step(self, job: Job) -> None:
        if job.cancel_requested.wait(self._step):
            raise JobCancelled

    def _work(self) -> None:
        while True:
            with self._lock:
                while not self._pending and not self._stopping:
                    self._wake.wait()
                if self._stopping:
                    return
                job = self._pending.popleft()
                self.running = job
                self._count()
            self._run(job)
            with self._lock:
                self.running = None
                self._count()
                self._forget_old()

    def _run(self, job: Job) -> None:
        job.started_at = time.monotonic()
        steps = 0
        gen = job.run(job)
        try:
            while True:
                if job.cancel_requested.is_set():
                    raise JobCancelled
                try:
                    update = next(gen)
                except StopIteration as done:
                    result = done.value or {}
                    break
                self._apply(job, update)
                steps += 1
                if job.failure and steps >= 2:
                    raise JobFailed(job.failure)
                self._wait_step(job)
            progress = whole(job.progress)
            progress["total_time"] = round(time.monotonic() - job.started_at, 2)
            self._apply(job, {**result, "status": result.get("status", "complete"), "progress": progress})
            self._log("info", f"{job.mode} job {job.id} complete")
        except JobCancelled:
            gen.close()
            self._apply(job, {"status": "cancelled"})
            self._log("info", f"cancelled job {job.id}")
        except Exception as err:  # any failure of a job ends that job, never the worker
            gen.close()
            full = disk_full(err)
            text = full.detail if full else str(err) or type(err).__name__
            if not isinstance(err, JobFailed):
                self._log("error", f"job {job.id} failed: " + traceback.format_exc().strip().splitlines()[-1])
            with self._lock:
                job.error = text
            self._apply(job, {"status": "failed"})
            self._log("warning", f"{job.mode} job {job.id} failed: {text}")

    def _forget_old(self) -> None:
        finished = [j for j in self._jobs.values() if j.status in FINISHED]
        gone = finished[: max(0, len(finished) - KEEP_FINISHED)]
        for old in gone:
            del self._jobs[old.id]
        if gone:
            self._listed = tuple(self._jobs.values())
            self._changes += 1
