"""A live server on a free port with a temporary data folder, and bounded waits."""
import contextlib
import http.client
import json
import shutil
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import uuid
from pathlib import Path
from unittest import mock

from pelmar.app import App
from pelmar.config import Config
from pelmar.media import ffmpeg as ffmpeg_module
from pelmar.server import StudioServer
from pelmar.web.policy import CLIENT_HEADER, CLIENT_VALUE

DEADLINE = 60.0  # seconds any single wait may take: room for a 2-core machine running every suite at once


def wait_for(predicate, timeout=DEADLINE, interval=0.02, what="condition"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out after {timeout}s waiting for {what}")


def export_film(srv, manifest: dict, name: str, what: str = "the film") -> dict:
    """Exports `manifest` through the editor's route and waits for its job: the finished job's
    output. A refused export or a failed render fails the calling test."""
    answer = srv.post("/api/fiskarel/export", {"manifest": manifest, "output_path": name})
    assert answer.status == 200, answer.body[:300]
    job = answer.json()["job_id"]

    def finished():
        status = srv.get(f"/api/fiskarel/export/{job}").json()
        return status if status["status"] in ("done", "error") else None

    final = wait_for(finished, what=what, timeout=300, interval=0.1)
    assert final["status"] == "done", final
    return final["output"]


def at_once(calls) -> list:
    """The results of `calls`, each made on a thread of its own, all started together."""
    answers = [None] * len(calls)
    threads = [threading.Thread(target=lambda i=i, c=c: answers.__setitem__(i, c())) for i, c in enumerate(calls)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(DEADLINE)
    return answers


def read_to_end(sock: socket.socket) -> bytes:
    """Everything the server sends until it closes its end."""
    got = b""
    while True:
        chunk = sock.recv(65536)
        if not chunk:
            return got
        got += chunk


@contextlib.contextmanager
def records_db(data_dir: Path):
    """The server's records database, opened beside the server to plant damaged rows."""
    db = sqlite3.connect(str(data_dir / "records.db"), timeout=DEADLINE, isolation_level=None)
    try:
        yield db
    finally:
        db.close()


def ffmpeg(*args, timeout: float = 60) -> subprocess.CompletedProcess:
    """One quiet, checked ffmpeg run; what it writes to "-" is in its stdout (bytes)."""
    return subprocess.run(
        ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *args],
        stdout=subprocess.PIPE,
        check=True,
        timeout=timeout,
    )


def lavfi(path: Path, source: str, *args, timeout: float = 60) -> Path:
    """A media file made from one lavfi source (a colour, a sine, testsrc...); `args` are its
    output options (frames, codecs)."""
    ffmpeg("-f", "lavfi", "-i", source, *args, str(path), timeout=timeout)
    return path


def make_tone(path: Path, frequency=220, seconds=3, *args) -> Path:
    """A sine tone; `args` are its output options (a codec)."""
    return lavfi(path, f"sine=frequency={frequency}:duration={seconds}", *args)


def raw_frame(path: Path, *args, seek=None, pix_fmt: str = "rgb24", before=()) -> bytes:
    """One frame of `path` as raw pixels: the first, or the one found by a seek to `seek` seconds
    (or by the input options `before`); `args` are output options (a crop, a scale)."""
    seeking = ["-ss", str(seek)] if seek is not None else []
    return ffmpeg(
        *seeking, *before, "-i", str(path), *args, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", pix_fmt, "-"
    ).stdout


def mean_rgb(raw: bytes) -> list:
    """The mean of each channel of raw RGB pixels."""
    return [sum(raw[i::3]) / (len(raw) / 3) for i in range(3)]


def mean_volume(path: Path, start, seconds, filters: str = "volumedetect") -> float:
    """The mean level in dB of `seconds` of sound from `start` (after `filters`, which end in
    volumedetect); -120 where there is no sound to measure."""
    err = subprocess.run(
        ["ffmpeg", "-hide_banner", "-ss", str(start), "-t", str(seconds), "-i", str(path)]
        + ["-af", filters, "-f", "null", "-"],
        capture_output=True,
        text=True,
        timeout=60,
    ).stderr
    return float(err.split("mean_volume:")[1].split("dB")[0]) if "mean_volume:" in err else -120.0


def make_video(path: Path, seconds: float = 1.0, audio: bool = True, size: str = "160x120", rate: int = 24) -> Path:
    args = ["-f", "lavfi", "-i", f"testsrc=size={size}:rate={rate}:duration={seconds}"]
    if audio:
        args += ["-f", "lavfi", "-i", f"sine=frequency=440:duration={seconds}", "-c:a", "aac"]
    ffmpeg(*args, "-c:v", "libx264", "-pix_fmt", "yuv420p", "-shortest", str(path))
    return path


def paths_not_given_out(srv, output_name: str, *relative: str) -> list:
    """Paths the page may send that the server never gave out: a system file, a copy of the
    output `output_name` outside the data folder, the `relative` ones, a drive path, a data file
    and none at all."""
    outside = srv.root / "outside.mp4"
    shutil.copy(srv.app.outputs.path_of(output_name), outside)
    return ["/etc/passwd", str(outside), *relative, "C:\\Windows\\win.ini", str(srv.data_dir / "settings.json"), ""]


def editor_media(srv) -> dict:
    """The editor's media list, by name."""
    return {item["name"]: item for item in srv.get("/api/fiskarel/media").json()["media"]}


def run_ffprobe(path: Path, *args) -> str:
    """What ffprobe says of a media file, asked with `args` (the entries, the output format)."""
    return subprocess.run(
        ["ffprobe", "-v", "error", *args, str(path)], capture_output=True, text=True, timeout=60, check=True
    ).stdout


def probe(path: Path) -> dict:
    """What ffprobe finds in a media file: "duration", and the first stream of each kind
    ("video", "audio") with its frames counted."""
    out = run_ffprobe(
        path,
        "-count_frames",
        "-show_entries",
        "format=duration:stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames",
        "-of",
        "json",
    )
    info = json.loads(out)
    found = {"duration": float(info["format"]["duration"])}
    for stream in info.get("streams", []):
        found.setdefault(stream["codec_type"], stream)
    return found


class FakeFfmpeg:
    """An `ffmpeg` executable (in `folder`, for PATH or ffmpeg_path) that takes `seconds`
    per run and logs each run's start and end, so tests see how many ran, and when."""

    def __init__(self, folder: Path, seconds: float):
        folder.mkdir(parents=True, exist_ok=True)
        self.folder = folder
        self.log = folder / "runs.log"
        self.log.touch()
        self.path = folder / "ffmpeg"
        helper = Path(__file__).with_name("fake_ffmpeg.py")
        self.path.write_text(f'#!/bin/sh\nexec "{sys.executable}" "{helper}" "{self.log}" {seconds} "$@"\n')
        self.path.chmod(0o755)

    def runs(self):
        """(kind, pid, time) of every start and end so far."""
        return [
            (kind, int(pid), float(at))
            for kind, pid, at in (line.split() for line in self.log.read_text().splitlines())
        ]

    def started(self):
        return [pid for kind, pid, _ in self.runs() if kind == "start"]

    @contextlib.contextmanager
    def meeting(self, count: int, within: float):
        """Runs started meanwhile end once `count` of them run at once (or after `within` s)."""
        meet = self.folder / "meet"
        meet.write_text(f"{count} {within}")
        try:
            yield
        finally:
            meet.unlink()

    def most_at_once(self) -> int:
        running = most = 0
        for kind, _, _ in sorted(self.runs(), key=lambda run: (run[2], run[0] == "start")):
            running += 1 if kind == "start" else -1
            most = max(most, running)
        return most


def multipart(fields=None, files=None):
    boundary = "----pelmar" + uuid.uuid4().hex
    out = b""
    for name, value in (fields or {}).items():
        out += (f'--{boundary}\r\nContent-Disposition: form-data; name="{name}"\r\n\r\n{value}\r\n').encode()
    for name, (filename, data, ctype) in (files or {}).items():
        out += (
            (
                f'--{boundary}\r\nContent-Disposition: form-data; name="{name}"; filename="{filename}"\r\n'
                f"Content-Type: {ctype}\r\n\r\n"
            ).encode()
            + data
            + b"\r\n"
        )
    out += f"--{boundary}--\r\n".encode()
    return out, f"multipart/form-data; boundary={boundary}"


class Answer:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body

    def json(self):
        return json.loads(self.body.decode("utf-8"))


class LoggingApp(App):
    """The server's own app, keeping its log lines (from the very start) for the tests."""

    def log(self, level: str, message: str) -> None:
        self.__dict__.setdefault("logged", []).append(f"[{level}] {message}")
        super().log(level, message)


class LiveServer:
    """The real server (router, handler, queue, ffmpeg) on a loopback address (127.0.0.1 unless
    given) and a free port."""

    def __init__(self, before_start=None, **config):
        self.root = Path(tempfile.mkdtemp(prefix="pelmar-test-"))
        self.data_dir = self.root / "data"
        if before_start is not None:
            self.data_dir.mkdir()
            before_start(self)  # files the server finds in place when it starts
        self.opened = []
        self.picked = 0  # folder choosers shown
        # A tiny built page of its own, so these tests do not depend on the page's build.
        dist = Path(tempfile.mkdtemp(prefix="pelmar-dist-"))
        (dist / "assets").mkdir()
        (dist / "index.html").write_text("<!doctype html><title>Ostrelo</title><div id=root></div>")
        (dist / "assets" / "index-abc123.js").write_text("console.log('studio')")
        self.dist_dir = dist
        defaults = dict(
            host="127.0.0.1",
            port=0,
            data_dir=self.data_dir,
            trash_dir=self.root / "trash",
            dist_dir=dist,
            step_seconds=0.02,
            warmup_seconds=0.0,
            keepalive_seconds=0.5,
            quiet=True,
        )
        defaults.update(config)
        self.config = Config(**defaults)
        self.app = LoggingApp(
            self.config, open_url=lambda url: self.opened.append(url) or True, pick_folder=self._pick_folder
        )
        self.server = StudioServer(self.app)
        self.port = self.server.server_address[1]
        self.address = self.config.host if self.config.host != "localhost" else "127.0.0.1"
        self.host_header = (f"[{self.address}]" if ":" in self.address else self.address) + f":{self.port}"
        self.origin = f"http://localhost:{self.port}"
        self._thread = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True)
        self._thread.start()
        self.closed = False

    def _pick_folder(self):
        self.picked += 1
        return str(self.root / "picked")

    def close(self):
        if self.closed:
            return
        self.closed = True
        self.app.close()
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.root, ignore_errors=True)
        shutil.rmtree(self.dist_dir, ignore_errors=True)
        # The guard over the request loop: a wait that does not step aside holds every other request.
        held = self.server.loop.unannounced
        if held:
            raise AssertionError(
                "requests held the request loop without stepping aside (their wait must step aside): "
                + "; ".join(f"{line} for {seconds:.1f} s, at {where}" for line, seconds, where in held)
            )

    def request(self, method, path, body=None, headers=None, raw=None, content_type=None, timeout=DEADLINE) -> Answer:
        conn = http.client.HTTPConnection(self.address, self.port, timeout=timeout)
        # As the page's own client: a test leaves the header out with {CLIENT_HEADER: None}.
        hdrs = {"Host": self.host_header, CLIENT_HEADER: CLIENT_VALUE}
        data = raw
        if body is not None:
            data = json.dumps(body).encode()
            hdrs["Content-Type"] = "application/json"
        if content_type is not None:
            hdrs["Content-Type"] = content_type
        hdrs.update(headers or {})
        try:
            # Headers are set by hand so a test can also leave out Host.
            conn.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
            for key, value in hdrs.items():
                if value is not None:
                    conn.putheader(key, value)
            if data is not None:
                conn.putheader("Content-Length", str(len(data)))
            conn.endheaders(data)
            resp = conn.getresponse()
            return Answer(resp.status, {k.lower(): v for k, v in resp.getheaders()}, resp.read())
        finally:
            conn.close()

    def get(self, path, **kw):
        return self.request("GET", path, **kw)

    def post(self, path, body=None, **kw):
        return self.request("POST", path, body=body, **kw)

    def upload(self, path, filename, data, ctype="application/octet-stream", fields=None):
        raw, content_type = multipart(fields, {"file": (filename, data, ctype)})
        return self.request("POST", path, raw=raw, content_type=content_type)

    def events(self):
        return EventReader(self)

    def connect(self) -> socket.socket:
        """A bare connection, for clients that misbehave at the byte level."""
        return socket.create_connection((self.address, self.port), timeout=DEADLINE)


class EventReader:
    """One event-stream connection that collects messages on a thread of its own."""

    def __init__(self, server: LiveServer):
        self.sock = server.connect()
        self.sock.sendall(f"GET /api/events HTTP/1.1\r\nHost: {server.host_header}\r\n\r\n".encode())
        self.events, self.comments = [], 0
        self.status_line = b""
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()
        wait_for(lambda: self.of_type("app_status"), what="the first event")

    def _read(self):
        buf = b""
        try:
            while True:
                chunk = self.sock.recv(65536)
                if not chunk:
                    return
                buf += chunk
                if not self.status_line and b"\r\n\r\n" in buf:
                    self.status_line, _, buf = buf.partition(b"\r\n\r\n")
                while self.status_line and b"\n\n" in buf:
                    message, _, buf = buf.partition(b"\n\n")
                    with self._lock:
                        if message.startswith(b":"):
                            self.comments += 1
                        for line in message.split(b"\n"):
                            if line.startswith(b"data: "):
                                self.events.append((time.monotonic(), json.loads(line[6:])))
        except OSError:
            return

    def of_type(self, event_type, job_id=None):
        with self._lock:
            return [
                e
                for _, e in self.events
                if e["type"] == event_type and (job_id is None or e["data"].get("id") == job_id)
            ]

    def log_messages(self):
        return [e["data"]["message"] for e in self.of_type("log_line")]

    def wait_log(self, fragment, timeout=DEADLINE):
        return wait_for(
            lambda: next((m for m in self.log_messages() if fragment in m), None),
            timeout,
            what=f"a log line with {fragment!r}",
        )

    def statuses(self, job_id):
        return [e["data"]["status"] for e in self.of_type("item_updated", job_id)]

    def wait_status(self, job_id, statuses, timeout=DEADLINE):
        return wait_for(
            lambda: next(
                (e["data"] for e in self.of_type("item_updated", job_id) if e["data"]["status"] in statuses), None
            ),
            timeout,
            what=f"job {job_id} to reach {statuses}",
        )

    def ended(self) -> bool:
        """Whether the server closed the stream."""
        return not self._thread.is_alive()

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class LiveServerCase(unittest.TestCase):
    """Tests of a class share one live server, started with CONFIG."""

    CONFIG: dict = {}

    @classmethod
    def setUpClass(cls):
        cls.srv = LiveServer(**cls.CONFIG)

    @classmethod
    def tearDownClass(cls):
        cls.srv.close()


class FakeFfmpegCase(LiveServerCase):
    """A live server whose ffmpeg is the fake, which takes SECONDS a run and logs every run it makes."""

    SECONDS = 1.0

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.fake = FakeFfmpeg(cls.srv.root / "fake-ffmpeg", seconds=cls.SECONDS)
        cls.fake_path = mock.patch.object(ffmpeg_module, "ffmpeg_path", return_value=str(cls.fake.path))
        cls.fake_path.start()

    @classmethod
    def tearDownClass(cls):
        cls.fake_path.stop()
        super().tearDownClass()


class LiveJobsCase(unittest.TestCase):
    """Tests of a class share one live server and one event stream; `submit` queues a job."""

    STEP_SECONDS = 0.01

    @classmethod
    def setUpClass(cls):
        cls.srv = LiveServer(step_seconds=cls.STEP_SECONDS)
        cls.events = cls.srv.events()

    @classmethod
    def tearDownClass(cls):
        cls.events.close()
        cls.srv.close()

    def submit(self, path, body):
        answer = self.srv.post(path, body)
        self.assertEqual(answer.status, 200, answer.body)
        return answer.json()

    def run_job(self, path, body):
        """The finished item of a job that must complete."""
        done = self.events.wait_status(self.submit(path, body)["id"], ("complete", "failed", "cancelled"))
        self.assertEqual(done["status"], "complete", done["error"])
        return done

    def output_path(self, url):
        return self.srv.app.outputs.path_of(url.rsplit("/", 1)[1])

    def upload_video(self, **made):
        """An uploaded clip made by make_video (its options as keywords); the upload's answer."""
        clip = make_video(self.srv.root / "upload-source.mp4", **made)
        answer = self.srv.upload("/api/upload/video", "clip.mp4", clip.read_bytes(), "video/mp4")
        self.assertEqual(answer.status, 200, answer.body)
        return answer.json()


# The editor's defaults for a title, as the page's manifest sends them.
TITLE = {
    "rendered_png": "",
    "x": "(W-w)/2",
    "y": "(H-h)/2",
    "font": "sans",
    "bold": True,
    "italic": False,
    "font_size": 64,
    "color": "#FFFFFF",
    "position_x": 50,
    "position_y": 50,
    "opacity": 100,
    "align": "center",
    "line_height": 1.2,
    "letter_spacing": 0,
    "max_width": 80,
    "padding": 0,
    "border_radius": 0,
    "background_color": "#000000",
    "background_opacity": 0,
    "stroke_color": "#000000",
    "stroke_opacity": 100,
    "stroke_width": 0,
    "shadow_color": "#000000",
    "shadow_opacity": 50,
    "shadow_blur": 4,
}
