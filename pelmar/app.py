"""Wires the server together: stores, event hub, job queue, and the routes of every area."""
import tempfile
import threading
import time
from pathlib import Path
from typing import Callable, Optional, Sequence, Union

from . import logline
from .catalog.catalogues import MODEL_INVENTORY
from .config import DEV_SERVER_PORT, EMBEDDED_PAGE_ORIGIN, Config
from .errors import HttpError
from .events import EventHub
from .jobs.queue import JobQueue
from .media import ffmpeg, pixel_bounds
from .store.characters import character_library
from .store.models import InstalledModels
from .media.kinds import AUDIO_EXTS, IMAGE_EXTS, VIDEO_EXTS
from .store.names import new_name, split_reference
from .store import shapes
from .store.outputs import OutputLibrary
from .store.database import Database
from .store.records import Collection
from .store.settings import Settings, TokenStore
from .store.storyboard import Projects
from .store.style_previews import StylePreviews
from .store.trash import Trash
from .store.uploads import Uploads
from .store.voices import VoiceFiles
from .web.router import Router
from .work_dir import clear_work_dir

_RECORDS_LOST = "records_lost"  # the key of the notice
_KIND_EXTS = {"image": IMAGE_EXTS, "video": VIDEO_EXTS, "audio": AUDIO_EXTS}


def _url_host(host: str) -> str:
    return f"[{host}]" if ":" in host else host


def allowed_origins(port: int, host: str = "127.0.0.1") -> frozenset:
    origins = {EMBEDDED_PAGE_ORIGIN}
    origins |= {f"http://localhost:{port}", f"http://127.0.0.1:{port}", f"http://{_url_host(host)}:{port}"}
    origins |= {f"http://localhost:{DEV_SERVER_PORT}", f"http://127.0.0.1:{DEV_SERVER_PORT}"}
    return frozenset(origins)


def allowed_hosts(port: int, host: str = "127.0.0.1") -> frozenset:
    # The listening address itself too, so a page opened on another loopback address works.
    return frozenset({f"localhost:{port}", f"127.0.0.1:{port}", f"[::1]:{port}", f"{_url_host(host)}:{port}"})


class App:
    def __init__(
        self,
        config: Config,
        open_url: Optional[Callable[[str], bool]] = None,
        pick_folder: Optional[Callable[[], Optional[str]]] = None,
    ):
        self.config = config
        self._ready_announced = False
        data = config.data_dir
        data.mkdir(parents=True, exist_ok=True)
        self.hub = EventHub(config.event_backlog_bytes, config.keepalive_seconds)
        self.db = Database(data, self.log)
        self.settings = Settings(self.db, data, self.log)
        self.outputs = OutputLibrary(
            lambda: self.settings.output_dir, self.log, Trash(config.trash_dir), self.db, self.settings.refusal
        )
        self.uploads = Uploads(data, config.picture_limits)
        self.voices = VoiceFiles(data)
        self.tokens = TokenStore(data)
        self.saved_voices = Collection(self.db, "saved voices", self.log, shapes.SAVED_VOICE, legacy="voices.json")
        self.installed_styles = Collection(
            self.db, "installed styles", self.log, shapes.INSTALLED_STYLE, legacy="styles/installed.json"
        )
        self.style_previews = StylePreviews(data)
        self.style_strengths = Collection(
            self.db, "style strengths", self.log, shapes.number, legacy="styles/strengths.json"
        )
        self.models = InstalledModels(
            self.db,
            self.log,
            {key: key not in config.missing_models for key, *_ in MODEL_INVENTORY},
        )
        self.characters = character_library(self.db, self.log)
        self.storyboard = Projects(self.db, self.log)
        self.db.end_salvage()  # every store has taken what it could of a damaged database
        # The word that records were lost stays across restarts until the page has shown it.
        self.notices = Collection(self.db, "notices", self.log, shapes.text)
        if self.db.lost_records is not None:
            self.notices.put(_RECORDS_LOST, self.db.lost_records)
        self.work_dir = data / "tmp"
        if self.work_dir.is_symlink():  # a planted link is cleared like any leftover, never followed
            self.work_dir.unlink()
        clear_work_dir(self.work_dir, self.log)
        ffmpeg.set_process_limit(config.max_media_processes)
        pixel_bounds.set_budget(config.megapixels_in_flight)
        self.queue = JobQueue(self.hub.publish, config.step_seconds, self.log, config.max_pending_jobs)
        self.vram_used_gb = 3.1
        self.vram_lock = threading.Lock()
        self.open_url = open_url
        self.pick_folder = pick_folder
        self._area_state = {}
        self._area_lock = threading.Lock()
        self.router = Router()
        from .routes import register_all

        register_all(self.router, self)
        self.started = time.monotonic()  # the warm-up counts from when the stores are open
        self._ready_timer = threading.Timer(config.warmup_seconds, self._announce_ready)
        self._ready_timer.daemon = True
        self._ready_timer.start()

    # --- the word that records were lost -------------------------------------------------------

    def records_lost(self) -> Optional[str]:
        return self.notices.get(_RECORDS_LOST)

    def records_lost_shown(self) -> None:
        if _RECORDS_LOST in self.notices:
            self.notices.pop(_RECORDS_LOST)

    # --- readiness ------------------------------------------------------------------------------

    def ready(self) -> bool:
        return time.monotonic() - self.started >= self.config.warmup_seconds

    def _announce_ready(self) -> None:
        self._ready_announced = True
        self.log("info", "models warmed up; ready")
        self.hub.publish("app_status", {"ready": True})

    # --- logging --------------------------------------------------------------------------------

    def log(self, level: str, message: str) -> None:
        """One server log line: to the error stream (which the host copies into its log) and
        to the page's console over the event stream, both with control characters escaped."""
        message = logline.escape(message)
        if not self.config.quiet:
            logline.write(f"[{level}] {message}")
        hub = getattr(self, "hub", None)
        if hub is not None:
            hub.publish("log_line", {"level": level, "message": message})

    # --- jobs and their outputs ------------------------------------------------------------------

    def submit_job(self, mode: str, params: dict, run, texts: Sequence[str] = (), load_gb: float = 6.0) -> dict:
        """Queues a job; its model counts as loaded in the graphics memory from then on."""
        item = self.queue.submit(mode, params, run, texts)  # a refused job loads no model
        with self.vram_lock:
            self.vram_used_gb = min(22.0, max(self.vram_used_gb, 1.2 + load_gb))
        return item

    def keep_output(
        self,
        made: Union[Path, bytes],
        prefix: str,
        ext: str,
        fields: dict,
        log_lines: Sequence[str] = (),
        name: Optional[str] = None,
    ) -> dict:
        """Stores a finished file (moved in) or its bytes as a new output and tells the page.
        `name`, when given, is a checked name that no output has yet."""
        name = name or new_name(prefix, ext)
        if isinstance(made, bytes):
            record = self.outputs.add_bytes(made, name, fields, log_lines)
        else:
            record = self.outputs.add(made, name, fields, log_lines)
        # The whole record, as the listing has it: the page adds it without reading the list again.
        self.hub.publish("output_ready", record)
        return record

    def area_state(self, area: str, make: Callable[[], object]):
        """What an area keeps between requests (caches, locks): one per server, made on first use."""
        with self._area_lock:
            if area not in self._area_state:
                self._area_state[area] = make()
            return self._area_state[area]

    # --- files the page names -------------------------------------------------------------------

    def resolve(self, ref, kind: Optional[str] = None, what: str = "file") -> Path:
        """A file named by the page: an output name ("generations/<name>" or bare), an upload
        (its path, file name or id) or a stored voice reference. Nothing outside those folders
        can be reached."""
        folder, name = split_reference(ref)
        path = None
        if folder in ("generations", "outputs"):
            path = self.outputs.path_of(name)
        elif folder == "uploads":
            path = self.uploads.find(name)
        elif folder == "voices":
            path = self.voices.find(name)
        elif folder == "":
            path = self.outputs.path_of(name) or self.uploads.find(name)
        else:
            raise HttpError(400, "Invalid path")
        if path is None:
            raise HttpError(404, f"{what.capitalize()} not found")
        if kind and path.suffix.lower() not in _KIND_EXTS[kind]:
            raise HttpError(400, f"The {what} is not {'an' if kind[0] in 'aeiou' else 'a'} {kind}")
        return path

    def temp_dir(self) -> tempfile.TemporaryDirectory:
        return tempfile.TemporaryDirectory(prefix="job-", dir=str(self.work_dir))

    def close(self) -> None:
        self._ready_timer.cancel()
        self.queue.stop()
        self.hub.close_all()
        self.db.close()
