"""The server as the host starts it (python -m pelmar.server): data survives a restart and a
damaged record is skipped with a log line instead of stopping the start."""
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
import urllib.request
from pathlib import Path

from pelmar.tests.support import DEADLINE, FakeFfmpeg, wait_for

ROOT = Path(__file__).resolve().parents[2]


class ServerProcess:
    def __init__(self, data_dir: Path, log: Path, env=None):
        env = dict(os.environ, PELMAR_DATA_DIR=str(data_dir), PELMAR_WARMUP_SECONDS="0.3",
                   PELMAR_STEP_SECONDS="0.01", **(env or {}))
        self.log = log
        offset = log.stat().st_size if log.exists() else 0
        self._log_file = open(log, "ab")
        self.proc = subprocess.Popen([sys.executable, "-m", "pelmar.server", "--port", "0", "--verbose"],
                                     cwd=ROOT, env=env, stdout=subprocess.DEVNULL, stderr=self._log_file)
        line = wait_for(lambda: re.search(r"listening on http://127\.0\.0\.1:(\d+)", log.read_text()[offset:]),
                        what="the server to listen")
        self.port = int(line.group(1))

    def call(self, method, path, body=None):
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", method=method,
                                     data=json.dumps(body).encode() if body is not None else None,
                                     headers={"Content-Type": "application/json"} if body is not None else {})
        with urllib.request.urlopen(req, timeout=DEADLINE) as resp:
            return json.loads(resp.read())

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
        first = ServerProcess(self.data, self.log)
        try:
            self.assertFalse(first.call("GET", "/api/app-status")["ready"], "warming up at first")
            wait_for(lambda: first.call("GET", "/api/app-status")["ready"], what="readiness")
            saved_dir = str(self.root / "elsewhere")
            first.call("POST", "/api/settings", {"output_dir": saved_dir})
            first.call("POST", "/api/civitai/download", {"name": "Ink Poster", "civitai_id": 400137})
            first.call("POST", "/api/harnoval/voice/save", {"name": "Deep", "type": "design",
                                                            "voice_description": "deep and slow"})
            jobs = [first.call("POST", "/api/queue/image", {"prompt": p, "aspect_ratio": "1:1"})["id"]
                    for p in ("one", "two")]
            wait_for(lambda: all(i["status"] == "complete" for i in first.call("GET", "/api/queue")["items"]
                                 if i["id"] in jobs), what="both jobs")
            names = [o["filename"] for o in first.call("GET", "/api/outputs")["outputs"]]
            self.assertEqual(len(names), 2)
        finally:
            first.stop()
        # One metadata record is cut short, as after a crash of an older writer.
        damaged = Path(saved_dir) / ".meta" / (names[0] + ".json")
        damaged.write_text('{"filename": "' + names[0] + '", "prompt": "on')
        (self.data / "voices.json").write_text(json.dumps({"voice_x": "not a record",
                                                           **json.loads((self.data / "voices.json").read_text())}))
        second = ServerProcess(self.data, self.log)
        try:
            outputs = {o["filename"]: o for o in second.call("GET", "/api/outputs")["outputs"]}
            self.assertEqual(set(outputs), set(names), "both files are still listed")
            self.assertIsNone(outputs[names[0]]["prompt"], "the damaged record's fields are not used")
            self.assertEqual(outputs[names[0]]["type"], "image")
            self.assertIn(outputs[names[1]]["prompt"], ("one", "two"))
            self.assertEqual(second.call("GET", "/api/settings")["output_dir"], saved_dir)
            self.assertEqual([s["key"] for s in second.call("GET", "/api/civitai/installed")["items"]],
                             ["custom_ink_poster"])
            voices = second.call("GET", "/api/harnoval/voice/speakers")["saved_voices"]
            self.assertEqual([v["name"] for v in voices], ["Deep"])
        finally:
            second.stop()
        log = self.log.read_text()
        self.assertIn(f"skipping damaged record {names[0]}.json", log)
        self.assertIn("skipping damaged entry 'voice_x'", log)
        self.assertRegex(log, r'"GET /api/outputs" 200', "--verbose logs one line per request")
        self.assertNotIn("Traceback", log)

    def test_ffmpeg_children_die_with_a_killed_server(self):
        fake = FakeFfmpeg(self.root / "fake-ffmpeg", seconds=60)
        env = {"PATH": f"{fake.folder}{os.pathsep}{os.environ['PATH']}"}
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in fake.started() if running(pid)])
        # (label, request whose ffmpeg run the kill interrupts): a request's own thread, or the job worker.
        rows = [("request thread", "GET", "/api/harnoval/voice/speakers", None),
                ("job worker", "POST", "/api/queue/video", {"video_prompt": "x", "duration": 1, "fps": 8,
                                                            "aspect_ratio": "1:1"})]
        for label, method, path, body in rows:
            with self.subTest(label):
                server = ServerProcess(self.data, self.log, env)
                before = set(fake.started())

                def call():
                    try:
                        server.call(method, path, body)
                    except OSError:
                        pass   # the answer is cut off by the kill
                threading.Thread(target=call, daemon=True).start()
                child = wait_for(lambda: set(fake.started()) - before, what="ffmpeg to start").pop()
                server.proc.kill()
                server.proc.wait(timeout=DEADLINE)
                server._log_file.close()
                wait_for(lambda: not running(child), what=f"ffmpeg {child} to die with the server")

    def test_a_restart_clears_tmp_but_spares_files_still_held_open(self):
        tmp = self.data / "tmp"
        # (path under tmp/, held open by a process that outlived an earlier server)
        rows = [("job-1/out.mp4", True), ("job-1/in.png", False), ("retouch-2/in1.png", False),
                ("face_3.png", True), ("stale.bin", False)]
        for rel, _ in rows:
            (tmp / rel).parent.mkdir(parents=True, exist_ok=True)
            (tmp / rel).write_bytes(b"partial")
        holder = subprocess.Popen([sys.executable, "-c", "import sys, time\n"
                                   "held = [open(p, 'ab') for p in sys.argv[1:]]\nprint('ready', flush=True)\n"
                                   "time.sleep(60)", *[str(tmp / rel) for rel, held in rows if held]],
                                  stdout=subprocess.PIPE)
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

    def test_a_taken_port_is_reported(self):
        first = ServerProcess(self.data, self.log)
        try:
            env = dict(os.environ, PELMAR_DATA_DIR=str(self.data))
            done = subprocess.run([sys.executable, "-m", "pelmar.server", "--port", str(first.port)], cwd=ROOT,
                                  env=env, capture_output=True, text=True, timeout=DEADLINE)
            self.assertEqual(done.returncode, 1)
            self.assertIn(f"cannot listen on 127.0.0.1:{first.port}", done.stderr)
        finally:
            first.stop()

    def test_only_loopback_addresses_are_accepted(self):
        done = subprocess.run([sys.executable, "-m", "pelmar.server", "--host", "0.0.0.0"], cwd=ROOT,
                              capture_output=True, text=True, timeout=DEADLINE)
        self.assertEqual(done.returncode, 2)
        self.assertIn("loopback", done.stderr)


if __name__ == "__main__":
    unittest.main()
