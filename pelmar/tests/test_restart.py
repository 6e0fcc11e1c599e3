"""The server as the host starts it (python -m pelmar.server): data survives a restart, a
damaged record is skipped with a log line instead of stopping the start, a kill or a full
disk never leaves a half-made file listed, and deleted outputs wait in the desktop's trash."""
import base64
import errno
import http.client
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.error
import urllib.request
from pathlib import Path
from urllib.parse import quote

from pelmar.web.policy import CLIENT_HEADER, CLIENT_VALUE
from pelmar.media.picture import picture_png
from pelmar.tests.support import DEADLINE, FakeFfmpeg, multipart, records_db, wait_for

ROOT = Path(__file__).resolve().parents[2]
PNG = picture_png("full disk", 1, 16, 16)
HIDDEN_LEFTOVER = re.compile(r"^\..*\.(tmp|part)$")

# Dies the moment a file copied to another disk is complete but not yet under its own name.
KILL_BEFORE_RENAME = """
import os, signal
_replace = os.replace
def _dying_replace(src, dst, *args, **kwargs):
    if str(src).endswith(".part"):
        os.kill(os.getpid(), signal.SIGKILL)
    return _replace(src, dst, *args, **kwargs)
os.replace = _dying_replace
"""
# Where no second file system can be mounted: a job's file behaves as if it lay on another disk.
OTHER_DISK_BY_SEAM = """
import errno, os
_rename = os.rename
def _cross_rename(src, dst, *args, **kwargs):
    if "/tmp/job-" in str(src):
        raise OSError(errno.EXDEV, "Invalid cross-device link")
    return _rename(src, dst, *args, **kwargs)
os.rename = _cross_rename
"""

# Where no file system can be mounted: a new file on a "disk" that holds a filler fails as on a
# full one (every write of the server makes its file through tempfile.mkstemp first).
FULL_DISKS_BY_SEAM = """
import errno, os, tempfile
_mkstemp = tempfile.mkstemp
def _full_mkstemp(*args, **kwargs):
    where = os.path.abspath(kwargs.get("dir") or tempfile.gettempdir())
    for disk in DISKS:
        if where.startswith(disk + os.sep) and os.path.exists(os.path.join(disk, "filler")):
            raise OSError(errno.ENOSPC, "No space left on device")
    return _mkstemp(*args, **kwargs)
tempfile.mkstemp = _full_mkstemp
"""

# (label, job request, body, extension of its output, codec ffprobe finds in it)
JOBS = [
    ("picture", "/api/queue/image", {"prompt": "harbour", "aspect_ratio": "1:1"}, ".png", "png"),
    (
        "video",
        "/api/queue/video",
        {"video_prompt": "waves", "duration": 1, "fps": 12, "aspect_ratio": "1:1"},
        ".mp4",
        "h264",
    ),
    ("sound", "/api/harnoval/music/generate", {"prompt": "drums", "duration": 5}, ".wav", "pcm_s16le"),
]


def small_disk(test: unittest.TestCase, kib: int):
    """A file system of its own (a tmpfs of `kib` KiB), or None where mounting is not allowed."""
    where = Path(tempfile.mkdtemp(prefix="pelmar-disk-"))
    done = subprocess.run(
        ["mount", "-t", "tmpfs", "-o", f"size={kib}k,mode=0755", "tmpfs", str(where)], capture_output=True
    )
    if done.returncode != 0:
        where.rmdir()
        return None
    test.addCleanup(shutil.rmtree, where, True)
    test.addCleanup(subprocess.run, ["umount", "-l", str(where)], capture_output=True)
    return where


def fill(disk: Path, by_seam: bool = False) -> Path:
    filler = disk / "filler"
    if by_seam:
        filler.touch()
        return filler
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT, 0o600)
    try:
        while True:
            os.write(fd, b"\0" * 65536)
    except OSError as err:
        if err.errno != errno.ENOSPC:
            raise
    finally:
        os.close(fd)
    return filler


def leftovers(*folders: Path):
    return [p for folder in folders for p in folder.rglob(".*") if HIDDEN_LEFTOVER.match(p.name)]


def ffprobe(path: Path, entry: str) -> str:
    done = subprocess.run(
        ["ffprobe", "-v", "error", "-show_entries", entry, "-of", "csv=p=0", str(path)],
        capture_output=True,
        text=True,
        timeout=60,
    )
    if done.returncode != 0:
        raise AssertionError(f"ffprobe cannot read {path.name}: {done.stderr.strip()}")
    return done.stdout.strip().splitlines()[0] if done.stdout.strip() else ""


WARM_UP_SEEN = 8.0


class ServerProcess:
    """The server as its own process; `prelude` is Python run before it starts (a test's seam)."""

    def __init__(self, data_dir: Path, log: Path, env=None, prelude: str = ""):
        env = {
            **os.environ,
            "PELMAR_DATA_DIR": str(data_dir),
            "PELMAR_WARMUP_SECONDS": "0.3",
            "PELMAR_STEP_SECONDS": "0.01",
            "XDG_DATA_HOME": str(log.parent / "xdg"),
            **(env or {}),
        }
        self.log = log
        offset = log.stat().st_size if log.exists() else 0
        self._log_file = open(log, "ab")
        start = (
            ["-c", prelude + "\nimport sys\nfrom pelmar.server import main\nmain(sys.argv[1:])"]
            if prelude
            else ["-m", "pelmar.server"]
        )
        self.proc = subprocess.Popen(
            [sys.executable, *start, "--port", "0", "--verbose"],
            cwd=ROOT,
            env=env,
            stdout=subprocess.DEVNULL,
            stderr=self._log_file,
        )
        line = wait_for(
            lambda: re.search(r"listening on http://127\.0\.0\.1:(\d+)", log.read_text()[offset:]),
            what="the server to listen",
        )
        self.port = int(line.group(1))

    def call(self, method, path, body=None):
        status, answer = self.answer(method, path, body)
        if status != 200:
            raise AssertionError(f"{method} {path} answered {status}: {answer}")
        return answer

    def answer(self, method, path, body=None, raw=None, content_type=None):
        """(status, JSON answer) of one request, errors included."""
        data = json.dumps(body).encode() if body is not None else raw
        headers = {"Content-Type": content_type or "application/json"} if data is not None else {}
        headers[CLIENT_HEADER] = CLIENT_VALUE  # as the page's client
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", method=method, data=data, headers=headers)
        try:
            with urllib.request.urlopen(req, timeout=DEADLINE) as resp:
                return resp.status, json.loads(resp.read())
        except urllib.error.HTTPError as err:
            return err.code, json.loads(err.read())

    def finished(self, job_id):
        return wait_for(
            lambda: next(
                (
                    i
                    for i in self.call("GET", "/api/queue")["items"]
                    if i["id"] == job_id and i["status"] in ("complete", "failed")
                ),
                None,
            ),
            what=f"job {job_id} to end",
        )

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=DEADLINE)
        self._log_file.close()


def running(pid: int) -> bool:
    """False once the process is gone or only a zombie waiting for its new parent to reap it."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, ProcessLookupError):
        return False


class RestartTest(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="pelmar-restart-"))
        self.data = self.root / "data"
        self.log = self.root / "server.log"
        self.addCleanup(shutil.rmtree, self.root, True)

    def test_outputs_settings_styles_and_uploads_survive_and_damage_is_skipped(self):
        # A warm-up long enough to be seen from here even when a busy machine is slow to start us.
        first = ServerProcess(self.data, self.log, env={"PELMAR_WARMUP_SECONDS": str(WARM_UP_SEEN)})
        try:
            self.assertFalse(first.call("GET", "/api/app-status")["ready"], "warming up at first")
            wait_for(lambda: first.call("GET", "/api/app-status")["ready"], what="readiness")
            saved_dir = str(self.root / "elsewhere")
            first.call("POST", "/api/settings", {"output_dir": saved_dir})
            first.call("POST", "/api/civitai/download", {"name": "Ink Poster", "civitai_id": 400137})
            first.call(
                "POST",
                "/api/harnoval/voice/save",
                {"name": "Deep", "type": "design", "voice_description": "deep and slow"},
            )
            jobs = [
                first.call("POST", "/api/queue/image", {"prompt": p, "aspect_ratio": "1:1"})["id"]
                for p in ("one", "two")
            ]
            wait_for(
                lambda: all(
                    i["status"] == "complete" for i in first.call("GET", "/api/queue")["items"] if i["id"] in jobs
                ),
                what="both jobs",
            )
            names = [o["filename"] for o in first.call("GET", "/api/outputs")["outputs"]]
            self.assertEqual(len(names), 2)
        finally:
            first.stop()
        with records_db(self.data) as db:
            # One output's row is damaged, as by another program writing into the database.
            db.execute("UPDATE outputs SET character_ids = '[' WHERE filename = ?", (names[0],))
            db.execute(
                "INSERT INTO entries (collection, key, body) VALUES ('saved voices', 'voice_x', '\"not a record\"')"
            )
            db.execute("INSERT INTO entries (collection, key, body) VALUES ('saved voices', 'voice_y', '{\"id\": ')")
        second = ServerProcess(self.data, self.log)
        try:
            outputs = {o["filename"]: o for o in second.call("GET", "/api/outputs")["outputs"]}
            self.assertEqual(set(outputs), set(names), "both files are still listed")
            self.assertIsNone(outputs[names[0]]["prompt"], "the damaged row's fields are not used")
            self.assertEqual(outputs[names[0]]["type"], "image")
            self.assertIn(outputs[names[1]]["prompt"], ("one", "two"))
            self.assertEqual(second.call("GET", "/api/settings")["output_dir"], saved_dir)
            self.assertEqual(
                [s["key"] for s in second.call("GET", "/api/civitai/installed")["items"]], ["custom_ink_poster"]
            )
            voices = second.call("GET", "/api/harnoval/voice/speakers")["saved_voices"]
            self.assertEqual([v["name"] for v in voices], ["Deep"])
        finally:
            second.stop()
        log = self.log.read_text()
        self.assertIn(f"skipping damaged output record {names[0]!r}", log)
        self.assertIn("skipping damaged entry 'voice_x'", log)
        self.assertIn("skipping damaged entry 'voice_y'", log)
        self.assertRegex(log, r'"GET /api/outputs" 200', "--verbose logs one line per request")
        self.assertNotIn("Traceback", log)

    def test_every_answered_write_survives_a_kill(self):
        """Writes from many clients at once (committed together, changes of one project made on
        the one before, not yet committed): the server is killed among them, and every write
        it answered is there after the restart."""
        server = ServerProcess(self.data, self.log)
        project = server.call("POST", "/api/orbek/projects", {"name": "Busy", "mode": "manual"})["id"]
        answered = {"shots": [], "characters": []}
        lock = threading.Lock()
        stop = threading.Event()

        def keep(kind, value):
            with lock:
                answered[kind].append(value)

        def client(n):
            for k in range(1000):
                if stop.is_set():
                    return
                try:
                    prompt = f"shot {n}.{k}"
                    path = f"/api/orbek/projects/{project}/shots"
                    if server.answer("POST", path, {"prompt": prompt, "insert_after": 0})[0] == 200:
                        keep("shots", prompt)
                    status, made = server.answer("POST", "/api/orbek/characters", {"name": f"Hero {n}.{k}"})
                    if status == 200:
                        keep("characters", made["character_id"])
                except (OSError, http.client.HTTPException, ValueError):  # the kill cut it off
                    return

        clients = [threading.Thread(target=client, args=(n,)) for n in range(8)]
        for thread in clients:
            thread.start()
        wait_for(lambda: len(answered["shots"]) >= 40, what="writes to be answered")
        server.proc.kill()
        server.proc.wait(timeout=DEADLINE)
        server._log_file.close()
        stop.set()
        for thread in clients:
            thread.join(DEADLINE)
        again = ServerProcess(self.data, self.log)
        try:
            shots = again.call("GET", f"/api/orbek/projects/{project}")["shots"]
            characters = again.call("GET", "/api/orbek/characters")["characters"]
        finally:
            again.stop()
        self.assertLessEqual(set(answered["shots"]), {s["image_prompt"] for s in shots})
        self.assertEqual([s["shot_number"] for s in shots], list(range(1, len(shots) + 1)))
        self.assertLessEqual(set(answered["characters"]), {c["character_id"] for c in characters})

    def test_ffmpeg_children_die_with_a_killed_server(self):
        fake = FakeFfmpeg(self.root / "fake-ffmpeg", seconds=60)
        env = {"PATH": f"{fake.folder}{os.pathsep}{os.environ['PATH']}"}
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in fake.started() if running(pid)])
        # (label, request whose ffmpeg run the kill interrupts): a request's own thread, or the job worker.
        rows = [
            ("request thread", "GET", "/api/harnoval/voice/speakers", None),
            (
                "job worker",
                "POST",
                "/api/queue/video",
                {"video_prompt": "x", "duration": 1, "fps": 8, "aspect_ratio": "1:1"},
            ),
        ]
        for label, method, path, body in rows:
            with self.subTest(label):
                server = ServerProcess(self.data, self.log, env)
                before = set(fake.started())

                def call():
                    try:
                        server.call(method, path, body)
                    except OSError:
                        pass  # the answer is cut off by the kill

                threading.Thread(target=call, daemon=True).start()
                child = wait_for(lambda: set(fake.started()) - before, what="ffmpeg to start").pop()
                server.proc.kill()
                server.proc.wait(timeout=DEADLINE)
                server._log_file.close()
                wait_for(lambda: not running(child), what=f"ffmpeg {child} to die with the server")

    def test_a_restart_clears_tmp_but_spares_files_still_held_open(self):
        tmp = self.data / "tmp"
        # (path under tmp/, held open by a process that outlived an earlier server)
        rows = [
            ("job-1/out.mp4", True),
            ("job-1/in.png", False),
            ("retouch-2/in1.png", False),
            ("face_3.png", True),
            ("stale.bin", False),
        ]
        for rel, _ in rows:
            (tmp / rel).parent.mkdir(parents=True, exist_ok=True)
            (tmp / rel).write_bytes(b"partial")
        holder = subprocess.Popen(
            [
                sys.executable,
                "-c",
                "import sys, time\n"
                "held = [open(p, 'ab') for p in sys.argv[1:]]\nprint('ready', flush=True)\n"
                "time.sleep(60)",
                *[str(tmp / rel) for rel, held in rows if held],
            ],
            stdout=subprocess.PIPE,
        )
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), b"ready")
        ServerProcess(self.data, self.log).stop()
        for rel, held in rows:
            with self.subTest(rel):
                self.assertEqual((tmp / rel).exists(), held)
        self.assertFalse((tmp / "retouch-2").exists(), "emptied folders go too")
        self.assertIn("kept 2 file(s) in the work folder", self.log.read_text())

    def test_a_kill_while_moving_to_another_disk_never_lists_a_half_file(self):
        other = small_disk(self, 64 * 1024)
        prelude = KILL_BEFORE_RENAME
        if other is None:
            other = self.root / "other disk"
            prelude += OTHER_DISK_BY_SEAM
        for label, path, body, ext, codec in JOBS:
            with self.subTest(label):
                outputs = other / label
                dying = ServerProcess(self.data, self.log, prelude=prelude)
                dying.call("POST", "/api/settings", {"output_dir": str(outputs)})
                dying.call("POST", path, body)
                self.assertEqual(dying.proc.wait(timeout=DEADLINE), -signal.SIGKILL, "killed mid-move")
                dying.stop()
                self.assertTrue(leftovers(outputs), "the copy was under a hidden name when the kill came")
                again = ServerProcess(self.data, self.log, prelude=OTHER_DISK_BY_SEAM if "EXDEV" in prelude else "")
                try:
                    self.assertEqual(again.call("GET", "/api/outputs")["outputs"], [])
                    self.assertEqual(leftovers(outputs), [], "the half copy is cleared at start")
                    job = again.finished(again.call("POST", path, body)["id"])
                    self.assertEqual(job["status"], "complete", job["error"])
                    listed = again.call("GET", "/api/outputs")["outputs"]
                    self.assertEqual([o["filename"][-4:] for o in listed], [ext])
                    self.assertEqual(ffprobe(outputs / listed[0]["filename"], "stream=codec_name"), codec)
                finally:
                    again.stop()

    def test_a_full_disk_changes_nothing_and_says_so(self):
        data_disk, output_disk = small_disk(self, 16 * 1024), small_disk(self, 16 * 1024)
        prelude = ""
        if data_disk is None or output_disk is None:
            data_disk, output_disk = self.root / "data disk", self.root / "output disk"
            prelude = f"DISKS = {[str(data_disk), str(output_disk)]!r}\n" + FULL_DISKS_BY_SEAM + OTHER_DISK_BY_SEAM
        data, outputs = data_disk / "data", output_disk / "outputs"
        env = {"PELMAR_MISSING_MODELS": "klein_9b"}
        server = ServerProcess(data, self.log, env, prelude=prelude)
        try:
            server.call("POST", "/api/settings", {"output_dir": str(outputs)})
            first = server.finished(server.call("POST", "/api/queue/image", {"prompt": "kept"})["id"])
            self.assertEqual(first["status"], "complete")
            before = self._state(server)
            data_filler, _ = fill(data_disk, bool(prelude)), fill(output_disk, bool(prelude))
            # (label, method, path, body, upload content type)
            refused = [
                ("save location", "POST", "/api/settings", {"output_dir": str(self.root / "elsewhere")}, None),
                (
                    "installed style",
                    "POST",
                    "/api/civitai/download",
                    {"name": "Ink Poster", "civitai_id": 400137},
                    None,
                ),
                ("style strength", "PATCH", "/api/styles/default/strength", {"strength": 2.5}, None),
                (
                    "saved voice",
                    "POST",
                    "/api/harnoval/voice/save",
                    {"name": "Deep", "type": "design", "voice_description": "deep"},
                    None,
                ),
                ("catalogue token", "POST", "/api/civitai/token", {"token": "abc"}, None),
                (
                    "character draft",
                    "POST",
                    "/api/orbek/characters/from-image",
                    {"image": base64.b64encode(PNG).decode(), "shot_number": 1},
                    None,
                ),
                ("upload", "POST", "/api/upload/image", None, "multipart"),
                ("retouch", "POST", "/api/brisquel/remove-bg", {"image": base64.b64encode(PNG).decode()}, None),
                (
                    "retouch with a mask",
                    "POST",
                    "/api/brisquel/edit",
                    {
                        "image_b64": base64.b64encode(PNG).decode(),
                        "mask_b64": base64.b64encode(PNG).decode(),
                        "instruction": "sea",
                    },
                    None,
                ),
            ]
            for label, method, path, body, kind in refused:
                with self.subTest(label):
                    if kind == "multipart":
                        raw, ctype = multipart(files={"file": ("x.png", PNG, "image/png")})
                        status, answer = server.answer(method, path, raw=raw, content_type=ctype)
                    else:
                        status, answer = server.answer(method, path, body)
                    self.assertEqual(status, 507, answer)
                    self.assertIn("disk is full", answer["detail"])
            with self.subTest("video job with no room to work"):
                job = server.finished(server.call("POST", JOBS[1][1], JOBS[1][2])["id"])
                self.assertEqual(job["status"], "failed", job)
                self.assertIn("disk is full", job["error"])
                self.assertNotIn("Errno", job["error"])
            server.call("POST", "/api/models/download", {"key": "klein_9b"})
            wait_for(lambda: not server.call("GET", "/api/models/status")["downloading"], what="the download")
            # With room for the work but none in the save location, the finished file cannot move in.
            data_filler.unlink()
            for label, path, body, *_ in JOBS:
                with self.subTest(f"{label} job"):
                    job = server.finished(server.call("POST", path, body)["id"])
                    self.assertEqual(job["status"], "failed", job)
                    self.assertIn("disk is full", job["error"])
            self.assertEqual(self._state(server), before, "memory is as before the full disk")
        finally:
            server.stop()
        (output_disk / "filler").unlink()
        again = ServerProcess(data, self.log, env, prelude=prelude)
        try:
            self.assertEqual(self._state(again), before, "and so is the disk")
        finally:
            again.stop()
        self.assertEqual(leftovers(data, outputs), [])
        self.assertEqual([p.name for p in outputs.iterdir() if p.is_file()], [first["image_url"].rsplit("/", 1)[1]])

    @staticmethod
    def _state(server):
        models = {m["key"]: m["installed"] for m in server.call("GET", "/api/models/status")["models"]}
        return {
            "settings": server.call("GET", "/api/settings"),
            "styles": server.call("GET", "/api/styles")["styles"],
            "installed": server.call("GET", "/api/civitai/installed")["items"],
            "voices": server.call("GET", "/api/harnoval/voice/speakers")["saved_voices"],
            "token": server.call("GET", "/api/civitai/token"),
            "characters": server.call("GET", "/api/orbek/characters")["characters"],
            "klein_9b": models["klein_9b"],
            "outputs": [o["filename"] for o in server.call("GET", "/api/outputs")["outputs"]],
        }

    def test_damaged_preset_voices_are_made_again(self):
        first = ServerProcess(self.data, self.log)
        try:
            presets = first.call("GET", "/api/harnoval/voice/speakers")["voice_presets"]
        finally:
            first.stop()
        files = [self.data / p["reference_audio_path"] for p in presets]
        whole = files[0].read_bytes()
        # (label, what a crash or a full disk left in place of the recording)
        damage = [("empty", b""), ("header only", whole[:44]), ("not a recording", b"\0" * 4096)]
        for (_, content), path in zip(damage, files):
            path.write_bytes(content)
        second = ServerProcess(self.data, self.log)
        try:
            listed = second.call("GET", "/api/harnoval/voice/speakers")["voice_presets"]
        finally:
            second.stop()
        self.assertEqual([p["id"] for p in listed], [p["id"] for p in presets])
        for (label, _), path in zip(damage, files):
            with self.subTest(label):
                self.assertGreater(float(ffprobe(path, "format=duration")), 2.5)
        self.assertEqual(leftovers(self.data), [])

    def test_deleted_outputs_go_to_the_desktop_trash(self):
        # On a disk of its own where one can be mounted, as a save location often is.
        outputs = (small_disk(self, 16 * 1024) or self.root) / "my outputs é"
        trash = self.root / "xdg" / "Trash"
        server = ServerProcess(self.data, self.log)
        try:
            server.call("POST", "/api/settings", {"output_dir": str(outputs)})
            made = [
                server.finished(server.call("POST", "/api/queue/image", {"prompt": f"p{n}"})["id"]) for n in range(3)
            ]
            names = [m["image_url"].rsplit("/", 1)[1] for m in made]
            clash = names[1]
            (trash / "files").mkdir(parents=True)
            (trash / "info").mkdir()
            (trash / "files" / clash).write_bytes(b"an older file of that name")
            (trash / "info" / (clash + ".trashinfo")).write_text("[Trash Info]\nPath=/x\n")
            # (label, output, name it gets in the trash or None when the trash cannot take it)
            rows = [
                ("moved with its log", names[0], names[0]),
                ("a name already in the trash", names[1], clash.replace(".png", ".2.png")),
                ("the trash cannot be written", names[2], None),
            ]
            for label, name, trashed in rows:
                with self.subTest(label):
                    original = (outputs / name).read_bytes()
                    if trashed is None:
                        shutil.rmtree(trash)
                        trash.write_text("not a folder")
                    status, answer = server.answer("DELETE", f"/api/outputs/{quote(name)}")
                    listed = [o["filename"] for o in server.call("GET", "/api/outputs")["outputs"]]
                    if trashed is None:
                        self.assertEqual(status, 500, answer)
                        self.assertIn("Trash", answer["detail"])
                        self.assertIn(name, listed)
                        self.assertEqual((outputs / name).read_bytes(), original)
                        continue
                    self.assertEqual(status, 200, answer)
                    self.assertNotIn(name, listed)
                    self.assertFalse((outputs / name).exists())
                    self.assertEqual((trash / "files" / trashed).read_bytes(), original)
                    info = (trash / "info" / (trashed + ".trashinfo")).read_text().splitlines()
                    self.assertEqual(info[0], "[Trash Info]")
                    self.assertEqual(info[1], "Path=" + quote(str(outputs / name)))
                    self.assertIn("%C3%A9", info[1])
                    self.assertRegex(info[2], r"^DeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$")
                    sidecars = sorted(p.name for p in (trash / "files").iterdir() if p.name.startswith(name[:-4]))
                    self.assertIn(name[:-4] + ".log", sidecars, "the log went with it")
                    if name == names[0]:
                        (outputs / name).write_bytes(original)  # as a file manager restores it
                        listed = {o["filename"]: o for o in server.call("GET", "/api/outputs")["outputs"]}
                        self.assertEqual(listed[name]["prompt"], "p0", "restored, it is listed with its record")
                        server.call("DELETE", f"/api/outputs/{name}")
                    self.assertEqual((trash / "files" / clash).read_bytes(), b"an older file of that name")
        finally:
            server.stop()
        again = ServerProcess(self.data, self.log)
        try:
            self.assertEqual([o["filename"] for o in again.call("GET", "/api/outputs")["outputs"]], [names[2]])
        finally:
            again.stop()

    def test_a_taken_port_is_reported(self):
        first = ServerProcess(self.data, self.log)
        try:
            env = dict(os.environ, PELMAR_DATA_DIR=str(self.data))
            done = subprocess.run(
                [sys.executable, "-m", "pelmar.server", "--port", str(first.port)],
                cwd=ROOT,
                env=env,
                capture_output=True,
                text=True,
                timeout=DEADLINE,
            )
            self.assertEqual(done.returncode, 1)
            self.assertIn(f"cannot listen on 127.0.0.1:{first.port}", done.stderr)
        finally:
            first.stop()

    def test_only_loopback_addresses_are_accepted(self):
        done = subprocess.run(
            [sys.executable, "-m", "pelmar.server", "--host", "0.0.0.0"],
            cwd=ROOT,
            capture_output=True,
            text=True,
            timeout=DEADLINE,
        )
        self.assertEqual(done.returncode, 2)
        self.assertIn("loopback", done.stderr)


if __name__ == "__main__":
    unittest.main()
