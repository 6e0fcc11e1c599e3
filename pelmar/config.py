"""Run-time settings of the server: command-line options and environment variables."""
import os
from dataclasses import dataclass, field
from pathlib import Path

from .media.ffmpeg import DEFAULT_MAX_PROCESSES
from .media.pixel_bounds import default_budget_megapixels
from .media.picture_check import PictureLimits

ROOT = Path(__file__).resolve().parent.parent
DIST_DIR = ROOT / "frontend" / "dist"

# The page's development server; its port is fixed by the page's tooling.
DEV_SERVER_PORT = 5173
EMBEDDED_PAGE_ORIGIN = "ostrelo://main"


def _data_home() -> Path:
    return Path(os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"), ".local", "share"))


def default_data_dir() -> Path:
    return _data_home() / "pelmar"


def default_trash_dir() -> Path:
    """The desktop's trash, where deleted outputs go."""
    return _data_home() / "Trash"


def _env_float(name: str, default: float) -> float:
    raw = os.environ.get(name, "").strip()
    if not raw:
        return default
    try:
        value = float(raw)
    except ValueError:
        raise SystemExit(f"pelmar: {name} must be a number, got {raw!r}")
    if value < 0:
        raise SystemExit(f"pelmar: {name} must not be negative")
    return value


def _env_int(name: str, default: int) -> int:
    value = _env_float(name, default)
    if value < 1 or value != int(value):
        raise SystemExit(f"pelmar: {name} must be a whole number of at least 1")
    return int(value)


def _env_list(name: str) -> frozenset:
    return frozenset(p.strip() for p in os.environ.get(name, "").split(",") if p.strip())


@dataclass
class Config:
    host: str = "127.0.0.1"
    port: int = 8000
    data_dir: Path = field(default_factory=default_data_dir)
    trash_dir: Path = field(default_factory=default_trash_dir)
    dist_dir: Path = DIST_DIR
    verbose: bool = False
    quiet: bool = False  # no log lines on the error stream (tests)
    step_seconds: float = 0.25  # time of one simulated generation step
    warmup_seconds: float = 3.0  # time /api/app-status answers ready=false
    keepalive_seconds: float = 15.0  # comment line on idle event streams
    event_backlog_bytes: int = 4 * 1024 * 1024  # unsent bytes per stream before it counts as stalled
    max_upload_bytes: int = 1024 * 1024 * 1024
    # Open connections at once (event streams included); more are answered 503. The server
    # lowers it further when the open-file limit is smaller.
    max_connections: int = 256
    head_seconds: float = 5.0  # time a client has to send a whole request head
    missing_models: frozenset = frozenset()  # model keys reported as not installed at start
    failing_downloads: frozenset = frozenset()  # model keys whose download fails
    picture_limits: PictureLimits = PictureLimits()  # pictures larger than this are refused unread
    max_pending_jobs: int = 100  # waiting jobs; more are refused with 429
    max_media_processes: int = DEFAULT_MAX_PROCESSES  # ffmpeg and ffprobe children at once
    # Megapixels all ffmpeg children hold at once; a call waits for its share.
    megapixels_in_flight: int = field(default_factory=default_budget_megapixels)

    @classmethod
    def from_env(cls, **overrides) -> "Config":
        cfg = cls(
            step_seconds=_env_float("PELMAR_STEP_SECONDS", 0.25),
            warmup_seconds=_env_float("PELMAR_WARMUP_SECONDS", 3.0),
            max_upload_bytes=int(_env_float("PELMAR_MAX_UPLOAD_MB", 1024) * 1024 * 1024),
            max_connections=max(2, int(_env_float("PELMAR_MAX_CONNECTIONS", 256))),
            head_seconds=max(0.05, _env_float("PELMAR_HEAD_SECONDS", 5.0)),
            missing_models=_env_list("PELMAR_MISSING_MODELS"),
            failing_downloads=_env_list("PELMAR_FAIL_DOWNLOADS"),
            picture_limits=PictureLimits(
                max_side=_env_int("PELMAR_MAX_PICTURE_SIDE", PictureLimits.max_side),
                max_pixels=int(_env_float("PELMAR_MAX_PICTURE_MEGAPIXELS", PictureLimits.max_pixels / 1e6) * 1e6),
            ),
            max_pending_jobs=_env_int("PELMAR_MAX_PENDING_JOBS", 100),
            max_media_processes=_env_int("PELMAR_MAX_FFMPEG", DEFAULT_MAX_PROCESSES),
            megapixels_in_flight=_env_int("PELMAR_MEGAPIXELS_IN_FLIGHT", default_budget_megapixels()),
        )
        env_dir = os.environ.get("PELMAR_DATA_DIR", "").strip()
        if env_dir:
            cfg.data_dir = Path(env_dir)
        for key, value in overrides.items():
            if value is not None:
                setattr(cfg, key, value)
        cfg.data_dir = Path(cfg.data_dir).expanduser().resolve()
        return cfg
