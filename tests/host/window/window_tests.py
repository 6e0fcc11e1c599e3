"""The real host program in a real window under Xvfb, with a fake server in a temporary project root.

Run by CTest, each in a network namespace of its own (in_private_network.sh), so that port 8000
on 127.0.0.1 and ::1 is theirs whatever else on the machine uses it:
    OSTRELO_PROBE_BIN=build/tests/host/ostrelo_probe OSTRELO_SOURCE_DIR=. tests/host/window/in_private_network.sh \
        python3 tests/host/window/window_tests.py WindowTests.test_embedded_page_then_server_page
The test build of the host (ostrelo_probe) reports what its window shows as JSON lines.
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
FAKE_PELMAR = os.path.join(HERE, "..", "fixtures", "fake_pelmar", "pelmar")
PROBE = os.environ.get("OSTRELO_PROBE_BIN", "")
SOURCE_DIR = os.environ.get("OSTRELO_SOURCE_DIR", os.path.join(HERE, "..", "..", ".."))
PORT = 8000
SERVER_PAGE_COLOUR = "#2050a0"  # the fake server's page
FOREIGN_LINE = "[ostrelo] Port 8000 is held by another program; not opening it"
TIMED_OUT_LINE = "[ostrelo] Timed out waiting for server on port 8000"


def wait_until(what, predicate, timeout):
    """Polls `predicate` until it gives something truthy; fails after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(0.05)


def port_is_free(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def process_gone(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"  # a zombie has ended
    except (FileNotFoundError, ProcessLookupError):
        return True


def is_dark(hex_colour):
    return len(hex_colour) == 7 and all(int(hex_colour[i : i + 2], 16) < 64 for i in (1, 3, 5))


class ForeignServer:
    """Another program on port 8000 (this test process, so not a child of the host), on 127.0.0.1
    or on ::1. `requests` lists (monotonic time, path) of what reached it."""

    def __init__(self, status_answer, host="127.0.0.1"):
        requests = self.requests = []

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                requests.append((time.monotonic(), self.path))
                if status_answer and self.path == "/api/app-status":
                    body, code = b'{"ready": true}', 200
                else:
                    body, code = b"<html><title>Other tool</title>nothing here</html>", 404
                self.send_response(code)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        class Server(ThreadingHTTPServer):
            address_family = socket.AF_INET6 if ":" in host else socket.AF_INET

        self.server = Server((host, PORT), Handler)
        self.server.daemon_threads = True
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

        # Preflights of the page's requests, so that they reach do_GET and are counted too.
        Handler.do_OPTIONS = Handler.do_GET

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class FramePageServer:
    """Another origin (this test process, on a port of its own) whose page, shown in an iframe,
    asks the bridge for the app version and posts what it got to the page around it."""

    PAGE = b"""<!doctype html><title>frame</title><script>
(async () => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ostrelo;
  let answer;
  try { answer = { ok: await handler.postMessage({ cmd: 'plugin:app|version' }) }; }
  catch (e) { answer = { error: String((e && e.message) || e) }; }
  parent.postMessage({ origin: location.origin, hasHandler: !!handler, answer }, '*');
})();
</script>"""

    def __init__(self):
        page = self.PAGE

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class HostRun:
    """One run of the host in a temporary project root under its own Xvfb."""

    def __init__(
        self, case, pelmar="fake", mode="serve", attempts=None, pause_ms=None, extra_env=None, screen="1920x1200"
    ):
        self.case = case
        self.screen = screen
        self.tmp = tempfile.mkdtemp(prefix="ostrelo-window-")
        self.root = os.path.join(self.tmp, "studio")
        os.makedirs(os.path.join(self.root, "bin"))
        self.binary = os.path.join(self.root, "bin", "ostrelo")
        shutil.copy2(PROBE, self.binary)  # a copy, so the root search starts in the temp root
        if pelmar == "fake":
            shutil.copytree(FAKE_PELMAR, os.path.join(self.root, "pelmar"))
        else:
            os.symlink(os.path.join(SOURCE_DIR, "pelmar"), os.path.join(self.root, "pelmar"))
            # The server serves <root>/frontend/dist; a copy stays put while the page is rebuilt.
            shutil.copytree(os.path.join(SOURCE_DIR, "frontend", "dist"), os.path.join(self.root, "frontend", "dist"))
        os.makedirs(os.path.join(self.root, ".venv", "bin"))
        os.symlink("/usr/bin/python3", os.path.join(self.root, ".venv", "bin", "python"))

        self.report = os.path.join(self.tmp, "report.jsonl")
        self.info = os.path.join(self.tmp, "server-info.json")
        self.stderr_path = os.path.join(self.tmp, "host-stderr.txt")
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "OSTRELO_PROBE", "PELMAR_"))}
        for name in ("home", "data", "cache", "config", "runtime", "cwd", "pelmar-data"):
            os.makedirs(os.path.join(self.tmp, name), mode=0o700)
        env.update(
            {
                "HOME": os.path.join(self.tmp, "home"),
                "XDG_DATA_HOME": os.path.join(self.tmp, "data"),
                "XDG_CACHE_HOME": os.path.join(self.tmp, "cache"),
                "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
                "XDG_RUNTIME_DIR": os.path.join(self.tmp, "runtime"),
                "WEBKIT_DISABLE_COMPOSITING_MODE": "1",
                "OSTRELO_PROBE_REPORT": self.report,
                "FAKE_PELMAR_MODE": mode,
                "FAKE_PELMAR_INFO": self.info,
                "PELMAR_DATA_DIR": os.path.join(self.tmp, "pelmar-data"),
                "PELMAR_WARMUP_SECONDS": "0",
                "PELMAR_STEP_SECONDS": "0.02",
            }
        )
        if attempts is not None:
            env["OSTRELO_PROBE_ATTEMPTS"] = str(attempts)
        if pause_ms is not None:
            env["OSTRELO_PROBE_PAUSE_MS"] = str(pause_ms)
        env.update(extra_env or {})
        self.env = env
        self.proc = None
        self.host_pid = None

    def start(self):
        self.started_at = time.monotonic()
        self.stderr_file = open(self.stderr_path, "wb")
        self.proc = subprocess.Popen(
            ["xvfb-run", "-a", "-s", f"-screen 0 {self.screen}x24", self.binary],
            cwd=os.path.join(self.tmp, "cwd"),
            env=self.env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=self.stderr_file,
            start_new_session=True,
        )
        started = self.wait_for_event("the window to open", lambda e: e["event"] == "started", 30)
        self.host_pid = started["pid"]
        return started

    def events(self):
        try:
            with open(self.report, encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def loads(self):
        return [e for e in self.events() if e["event"] == "load"]

    def wait_for_event(self, what, predicate, timeout=30):
        return wait_until(what, lambda: next((e for e in self.events() if predicate(e)), None), timeout)

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def log(self):
        with open(os.path.join(self.root, "logs", "ostrelo_app.log"), "rb") as f:
            return f.read().decode("utf-8")

    def server_info(self):
        return wait_until(
            "the fake server's info file",
            lambda: os.path.exists(self.info) and json.load(open(self.info, encoding="utf-8")),
            20,
        )

    def server_pid(self):
        line = wait_until(
            "the spawn line",
            lambda: next(
                (
                    line
                    for line in self.stderr().splitlines()
                    if line.startswith("[ostrelo] Python server spawned (PID: ")
                ),
                None,
            ),
            20,
        )
        return int(line.split("PID: ")[1].rstrip(")"))

    def close(self, timeout=20):
        """Closes the window as the user would and waits for the host to end."""
        os.kill(self.host_pid, signal.SIGUSR1)
        wait_until("the host to exit", lambda: process_gone(self.host_pid), timeout)
        return self.proc.wait(timeout=timeout)

    def cleanup(self):
        if self.proc and self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait(timeout=10)
        self.stderr_file.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


class WindowTests(unittest.TestCase):
    def setUp(self):
        if not PROBE or not os.path.exists(PROBE):
            self.fail("OSTRELO_PROBE_BIN must name the built ostrelo_probe")
        if not port_is_free(PORT):
            self.fail("port 8000 is already taken by another program; the window tests need it free")
        self.runs = []
        self.foreign = None

    def tearDown(self):
        for run in self.runs:
            if run.host_pid and not process_gone(run.host_pid):
                os.kill(run.host_pid, signal.SIGKILL)
            if os.path.exists(run.stderr_path) and "Python server spawned" in run.stderr():
                pid = run.server_pid()
                if not process_gone(pid):
                    os.kill(pid, signal.SIGKILL)
            run.cleanup()
        if self.foreign:
            self.foreign.stop()

    def host(self, **kwargs):
        run = HostRun(self, **kwargs)
        self.runs.append(run)
        return run

    def assert_notice(self, load):
        self.assertEqual(load["uri"], "about:blank")
        self.assertEqual(load["page"]["title"], "Ostrelo")
        self.assertEqual(load["page"]["text"], FOREIGN_LINE)
        self.assertTrue(is_dark(load["pixel"]), f"the notice painted {load['pixel']}")

    def assert_embedded(self, load):
        self.assertTrue(load["uri"].startswith("ostrelo://main/"), load["uri"])
        self.assertEqual(load["page"]["title"], "Ostrelo")
        self.assertTrue(is_dark(load["pixel"]), f"embedded page painted {load['pixel']}")
        # No view may fail to load from the embedded store; under the landing page none mounts.
        views = load["page"]["views"]
        self.assertEqual((views["loading"], views["failed"]), ([], []), views)

    def test_log_file_and_launch_contract(self):
        run = self.host()  # the fake server listens at once, before the window is set up
        run.start()
        info = run.server_info()
        self.assertEqual(info["argv"], ["--verbose"])
        self.assertEqual(os.path.realpath(info["cwd"]), os.path.realpath(run.root))
        self.assertEqual(
            info["env"],
            {"FLASH_ATTENTION_SKIP_CUDA_BUILD_CHECK": "TRUE", "TQDM_DISABLE": "1", "HF_HUB_DISABLE_PROGRESS_BARS": "1"},
        )
        self.assertEqual(info["stdout"], "/dev/null")
        wait_until("the server's lines in the log", lambda: "[server] still copying" in run.log(), 20)
        lines = run.log().splitlines()
        self.assertEqual(lines[0], "[ostrelo] Starting up...")
        self.assertEqual(lines[1], "[ostrelo] Project root: " + run.root)
        self.assertEqual(lines[2], "[ostrelo] Using project venv python: " + run.root + "/.venv/bin/python")
        self.assertTrue(lines[3].startswith("[ostrelo] Python server spawned (PID: "), lines[3])
        # CRLF trimmed; the latin-1 line is repaired instead of ending the copy.
        self.assertIn("[server] progress", lines)
        self.assertIn("[server] caf\ufffd latin-1", lines)
        self.assertIn("[server] still copying", lines)
        self.assertNotIn("\r", run.log())
        self.assertNotIn("stdout", run.log())

    def test_embedded_page_then_server_page_then_close_kills_server(self):
        run = self.host(mode="serve")
        gate = run.env["FAKE_PELMAR_GATE"] = os.path.join(run.tmp, "gate")
        started = run.start()
        self.assertEqual(started["window_title"], "Ostrelo")
        self.assert_embedded(run.wait_for_event("the embedded page", lambda e: e["event"] == "load"))
        with open(gate, "w", encoding="utf-8"):
            pass  # now the server may listen
        server_load = run.wait_for_event(
            "the server's page", lambda e: e["event"] == "load" and e["uri"] == "http://localhost:8000/"
        )
        self.assertEqual(server_load["page"]["title"], "Ostrelo")
        self.assertEqual(server_load["pixel"], SERVER_PAGE_COLOUR)
        # The server's page is not local: the bridge refuses even granted commands.
        self.assertIn("not allowed", server_load["page"]["windowTitle"].get("error", ""))
        self.assertNotIn(FOREIGN_LINE, run.stderr())

        server = run.server_pid()
        self.assertFalse(process_gone(server))
        self.assertEqual(run.close(), 0)
        err = run.stderr()
        self.assertIn("[ostrelo] Shutting down Python server...\n[ostrelo] Python server killed\n", err)
        self.assertIn("[ostrelo] Python server exited: signal 9\n", err, "how it ended")
        wait_until("the server to be gone", lambda: process_gone(server), 10)
        self.assertNotIn("Shutting down", run.log())  # these lines go to the error stream only

    def test_closing_copies_the_half_line_the_server_left(self):
        # Ends inside a character; the byte travels through the environment as a surrogate escape.
        run = self.host(mode="quiet", extra_env={"FAKE_PELMAR_TAIL": "saving 12 frames to caf\udcc3"})
        run.start()
        wait_until("the server's line in the log", lambda: "[server] fake server: not listening" in run.log(), 20)
        time.sleep(0.3)  # the half line is read by now, and held
        self.assertNotIn("saving", run.log())
        run.close()
        self.assertEqual(run.log().splitlines()[-1], "[server] saving 12 frames to caf\ufffd")
        self.assertTrue(run.log().endswith("\n"))

    def test_stop_signals_end_the_studio_like_closing_it(self):
        for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=signal_number.name):
                run = self.host(mode="serve")
                run.start()
                server = run.server_pid()
                os.kill(run.host_pid, signal_number)
                wait_until("the host to exit", lambda: process_gone(run.host_pid), 20)
                # The host's own lines: a line the server wrote as it went may be copied between them.
                host_lines = [line for line in run.stderr().splitlines() if line.startswith("[ostrelo] ")]
                self.assertIn("[ostrelo] Shutting down Python server...", host_lines)
                shutting = host_lines.index("[ostrelo] Shutting down Python server...")
                self.assertEqual(host_lines[shutting + 1], "[ostrelo] Python server killed", host_lines)
                wait_until("the server to be gone", lambda: process_gone(server), 10)

    def test_no_server_times_out_and_keeps_the_embedded_page(self):
        run = self.host(mode="quiet", attempts=60, pause_ms=50, extra_env={"OSTRELO_PROBE_RESIZE": "800x600"})
        started = run.start()
        # Centred on the 1920x1200 screen at 1600x1000, painted #0f0f0f before the page draws.
        self.assertEqual(started["frame"], [160, 100, 1600, 1000])
        first_frame = run.wait_for_event("the first frame", lambda e: e["event"] == "first_frame")
        self.assertEqual(first_frame["pixel"], "#0f0f0f")
        wait_until("the time-out line", lambda: TIMED_OUT_LINE in run.stderr(), 30)
        self.assertGreaterEqual(time.monotonic() - run.started_at, 60 * 0.05)  # 60 pauses of 50 ms
        self.assertEqual(run.stderr().count(TIMED_OUT_LINE), 1)
        self.assertNotIn("Timed out", run.log())

        run.wait_for_event("the embedded page", lambda e: e["event"] == "load")
        loads = run.loads()
        self.assertEqual(len(loads), 1, loads)
        embedded = loads[0]
        self.assert_embedded(embedded)
        page = embedded["page"]
        self.assertEqual(page["bridgeGlobals"], [])  # no bridge object of ours in the page
        self.assertEqual(page["windowTitle"], {"ok": "Ostrelo"})
        self.assertEqual(page["outerSize"], {"ok": {"width": 1600, "height": 1000}})
        self.assertIn("not allowed", page["shortExecute"].get("error", ""))
        resized = run.wait_for_event("the resize", lambda e: e["event"] == "resized")
        self.assertEqual(resized["frame"][2:], [1280, 800])  # shrinking stops at the minimum size

        self.assertEqual(run.close(), 0)
        self.assertIn("[ostrelo] Python server killed", run.stderr())

    def test_the_window_fits_a_smaller_screen_but_not_under_its_minimum(self):
        # Xvfb has no desktop panels: the work area is the whole screen.
        for screen, frame in (
            ("1280x800", [0, 0, 1280, 800]),
            ("1440x900", [0, 0, 1440, 900]),
            ("1024x768", [0, 0, 1280, 800]),
        ):
            with self.subTest(screen=screen):
                run = self.host(mode="quiet", screen=screen)
                run.start()
                load = run.wait_for_event("the embedded page", lambda e: e["event"] == "load")
                self.assertEqual(load["frame"], frame)
                run.close()

    def test_bridge_answers_only_the_top_frame_of_the_embedded_page(self):
        frames = FramePageServer()
        self.addCleanup(frames.stop)
        run = self.host(
            mode="quiet", extra_env={"OSTRELO_PROBE_FRAME": frames.origin + "/frame.html", "OSTRELO_PROBE_COLLECT": "1"}
        )
        run.start()
        page = run.wait_for_event("the embedded page", lambda e: e["event"] == "load", 90)["page"]
        self.assertEqual(page["appVersion"], {"ok": "0.6.1"})
        # The page keeps its bridge after the script engine has collected what no script holds.
        self.assertEqual(page["afterCollection"], {"collected": True, "appVersion": {"ok": "0.6.1"}})
        frame = page["frame"]
        self.assertEqual(frame["origin"], frames.origin)
        self.assertTrue(frame["hasHandler"], frame)  # WebKit gives every frame the handler
        self.assertNotIn("ok", frame["answer"])
        self.assertIn("not allowed", frame["answer"].get("error", ""))
        run.close()

    def test_server_that_exits_early(self):
        run = self.host(mode="talk_and_exit", attempts=3, pause_ms=50)
        run.start()
        server = run.server_pid()
        exited = "[ostrelo] Python server exited: exit code 0"
        wait_until("the line about the server's end", lambda: exited in run.log(), 20)
        lines = run.log().splitlines()
        # The server's last words come before the line about its end.
        self.assertEqual(lines[-4:], ["[server] progress", "[server] Fehler: Gr\ufffd\ufffde", "[server] done", exited])
        wait_until("the server to end", lambda: process_gone(server), 10)
        run.wait_for_event("the notice", lambda e: e["event"] == "load" and exited in (e["page"].get("text") or ""))
        run.close()
        # An ended server counts as killed.
        self.assertIn("[ostrelo] Shutting down Python server...\n[ostrelo] Python server killed\n", run.stderr())

    def foreign_case(self, status_answer):
        self.foreign = ForeignServer(status_answer)
        run = self.host(mode="quiet", attempts=10, pause_ms=100)
        run.start()
        wait_until("the time-out line", lambda: TIMED_OUT_LINE in run.stderr(), 30)
        self.assertEqual(run.stderr().count(FOREIGN_LINE), 1)
        self.assertEqual(run.log().count(FOREIGN_LINE), 1)
        notice = run.wait_for_event("the notice", lambda e: e["event"] == "load" and e["uri"] == "about:blank")
        self.assert_notice(notice)
        time.sleep(0.5)  # a navigation, had there been one, would have loaded by now
        for load in run.loads():
            if load is not notice and load["uri"] != "about:blank":
                self.assert_embedded(load)
        run.close()

    def test_foreign_server_answering_404_is_not_opened(self):
        self.foreign_case(status_answer=False)

    def test_foreign_server_answering_like_ours_is_refused_on_linux(self):
        self.foreign_case(status_answer=True)

    def test_foreign_listener_on_ipv6_loopback_beside_our_server_is_refused(self):
        # The window's localhost tries ::1 first: there a foreign program waits, while our
        # server holds 127.0.0.1.
        self.foreign = ForeignServer(status_answer=True, host="::1")
        run = self.host(mode="serve")
        run.start()
        notice = run.wait_for_event("the notice", lambda e: e["event"] == "load" and e["uri"] == "about:blank")
        self.assert_notice(notice)
        self.assertEqual(run.stderr().count(FOREIGN_LINE), 1)
        self.assertEqual(run.log().count(FOREIGN_LINE), 1)
        seen = len(self.foreign.requests)
        time.sleep(3)  # the embedded page polled the port every few hundred milliseconds
        self.assertEqual(self.foreign.requests[seen:], [], "the window went on talking to the foreign program")
        loads = run.loads()
        self.assertNotIn("http://localhost:8000/", [load["uri"] for load in loads])
        for load in loads:
            if load["uri"] != "about:blank":
                self.assert_embedded(load)
        self.assertEqual(run.close(), 0)

    def test_the_servers_end_offers_a_restart_that_checks_the_peer_again(self):
        run = self.host(mode="serve", attempts=600, pause_ms=100)
        gate = run.env["FAKE_PELMAR_GATE"] = os.path.join(run.tmp, "gate")
        open(gate, "w", encoding="utf-8").close()
        run.start()
        server_page = lambda e: e["event"] == "load" and e["uri"] == "http://localhost:8000/"  # noqa: E731
        run.wait_for_event("the server's page", server_page)
        first = run.server_pid()

        os.kill(first, signal.SIGKILL)
        exited = "[ostrelo] Python server exited: signal 9"
        notice = run.wait_for_event(
            "the notice of the end", lambda e: e["event"] == "load" and exited in (e["page"].get("text") or "")
        )
        self.assertEqual(notice["uri"], "about:blank")
        self.assertEqual(notice["page"]["text"].splitlines()[-1], "Restart the server")
        self.assertIn(exited, run.log())

        # Another program takes the port: the restart starts nothing while it holds it.
        wait_until("the port to be free", lambda: port_is_free(PORT), 20)
        self.foreign = ForeignServer(status_answer=True)
        os.remove(gate)
        os.kill(run.host_pid, signal.SIGUSR2)
        run.wait_for_event("the press", lambda e: e["event"] == "pressed" and e["found"] == "true")
        refused = run.wait_for_event(
            "the refusal", lambda e: e["event"] == "load" and (e["page"].get("text") or "").startswith(FOREIGN_LINE)
        )
        self.assertEqual(refused["page"]["text"].splitlines()[-1], "Restart the server")
        self.assertEqual(run.log().count("[ostrelo] Python server spawned (PID: "), 1)
        self.assertIn("[ostrelo] Restarting Python server...", run.log())

        # Once the port is free, the restart starts the next server and the window returns to it.
        self.foreign.stop()
        self.foreign = None
        open(gate, "w", encoding="utf-8").close()
        os.kill(run.host_pid, signal.SIGUSR2)
        wait_until("the server's page again", lambda: len([e for e in run.events() if server_page(e)]) == 2, 60)
        again = [e for e in run.events() if server_page(e)][1]
        self.assertGreater(again["t_ms"], refused["t_ms"])
        self.assertEqual(run.log().count("[ostrelo] Python server spawned (PID: "), 2)
        self.assertEqual(run.close(), 0)
        self.assertIn("[ostrelo] Python server killed", run.stderr())

    def test_a_port_held_by_another_program_stays_the_reason_until_it_is_free(self):
        self.foreign = ForeignServer(status_answer=False)
        run = self.host(mode="serve")  # fails to bind, as our server would, and ends with exit code 1
        run.start()
        notice_saying = lambda *lines: lambda e: (  # noqa: E731
            e["event"] == "load" and all(line in (e["page"].get("text") or "") for line in lines)
        )
        exited = "[ostrelo] Python server exited: exit code 1"
        ended = run.wait_for_event("the notice of the end", notice_saying(FOREIGN_LINE, exited, "Restart the server"))
        self.assertTrue(ended["page"]["text"].startswith(FOREIGN_LINE), ended["page"]["text"])
        server = run.server_pid()
        wait_until(
            "the ended server to be reaped, not left a zombie", lambda: not os.path.exists(f"/proc/{server}"), 20
        )

        for press in range(1, 3):
            os.kill(run.host_pid, signal.SIGUSR2)
            pressed = wait_until(
                "the press",
                lambda: [e for e in run.events() if e["event"] == "pressed" and e["found"] == "true"][press - 1 :],
                20,
            )[0]
            again = run.wait_for_event(
                "the notice again",
                lambda e: e["event"] == "load"
                and e["t_ms"] > pressed["t_ms"]
                and e["page"].get("text") is not None
                and e["page"]["text"].startswith(FOREIGN_LINE),
            )
            self.assertEqual(again["page"]["text"].splitlines()[-1], "Restart the server")
        self.assertEqual(run.log().count("[ostrelo] Python server spawned (PID: "), 1)

        self.foreign.stop()
        self.foreign = None
        os.kill(run.host_pid, signal.SIGUSR2)
        run.wait_for_event(
            "the server's page", lambda e: e["event"] == "load" and e["uri"] == "http://localhost:8000/", 60
        )
        self.assertEqual(run.close(), 0)

    def test_sigkill_of_the_host_takes_the_server_and_frees_the_port(self):
        run = self.host(mode="serve")
        run.start()
        server = run.server_pid()
        wait_until("the server to listen", lambda: not port_is_free(PORT), 20)
        os.kill(run.host_pid, signal.SIGKILL)
        wait_until("the server to be gone", lambda: process_gone(server), 10)
        wait_until("the port to be free", lambda: port_is_free(PORT), 10)
        # The next start gets its own server and opens it, instead of refusing an orphan.
        again = self.host(mode="serve")
        again.start()
        again.wait_for_event(
            "the server's page", lambda e: e["event"] == "load" and e["uri"] == "http://localhost:8000/"
        )
        self.assertNotIn(FOREIGN_LINE, again.stderr())
        again.close()

    def test_closing_ends_what_the_server_started(self):
        run = self.host(mode="serve", extra_env={"FAKE_PELMAR_WORKER": "1"})
        run.start()
        worker = run.server_info()["worker_pid"]
        self.assertFalse(process_gone(worker))
        self.assertEqual(run.close(), 0)
        self.assertIn("[ostrelo] Python server killed", run.stderr())
        wait_until("the server's worker to be gone", lambda: process_gone(worker), 10)

    def test_failed_build_ends_with_101_and_takes_the_server_along(self):
        run = self.host(mode="quiet")
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            run.env.pop(name, None)
        with open(run.stderr_path, "wb") as err:
            code = subprocess.run(
                [run.binary],
                env=run.env,
                cwd=os.path.join(run.tmp, "cwd"),
                stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL,
                stderr=err,
                timeout=60,
            ).returncode
        run.stderr_file = open(os.devnull, "wb")
        self.assertEqual(code, 101)
        self.assertIn("[ostrelo] Failed to build the application: ", run.stderr())
        # The server dies with its host on this path too, so it cannot keep the port.
        server = run.server_pid()
        wait_until("the server to be gone", lambda: process_gone(server), 10)

    def test_the_page_in_the_window_follows_a_job_on_its_event_stream(self):
        # The page reads the event stream itself; this is the window's engine, not the test browser.
        script = os.path.join(HERE, "follow_a_job.js")
        run = self.host(pelmar="real", extra_env={"OSTRELO_PROBE_SCRIPT": script})
        run.start()
        answer = run.wait_for_event(
            "the page to tell the job's end",
            lambda e: e["event"] == "script" and not (e["answer"] or {}).get("skipped"),
            90,
        )["answer"]
        self.assertEqual(answer, {"toast": "Image generation complete"})
        run.close()

    def test_closing_at_once_after_an_edit_keeps_the_edit(self):
        # The edit waits for its automatic save when the window closes; the project is larger
        # than a request that outlives its page may carry.
        script = os.path.join(HERE, "edit_a_large_project.js")
        first = self.host(pelmar="real", extra_env={"OSTRELO_PROBE_SCRIPT": script})
        first.start()
        edited = first.wait_for_event("the edit", lambda e: e["event"] == "script" and "id" in (e["answer"] or {}), 90)[
            "answer"
        ]
        self.assertGreater(edited["bytes"], 64 * 1024)
        self.assertEqual(first.close(), 0)

        again = self.host(pelmar="real", extra_env={"PELMAR_DATA_DIR": first.env["PELMAR_DATA_DIR"]})
        again.start()
        again.wait_for_event(
            "the server's page", lambda e: e["event"] == "load" and e["uri"] == "http://localhost:8000/", 40
        )
        request = urllib.request.Request(
            f"http://127.0.0.1:{PORT}/api/fiskarel/projects/{urllib.parse.quote(edited['id'])}",
            headers={"Host": f"localhost:{PORT}", "X-Ostrelo-Client": "studio"},
        )
        with urllib.request.urlopen(request, timeout=20) as answer:
            project = json.load(answer)
        document = project.get("manifest") or project.get("data")
        self.assertEqual(document["clips"], [], "the deleted clip came back: the last edit was lost")
        self.assertEqual(len(document["subtitles"]), 600)
        again.close()

    def test_our_own_server_is_opened(self):
        run = self.host(pelmar="real")
        run.start()
        load = run.wait_for_event(
            "the server's page", lambda e: e["event"] == "load" and e["uri"] == "http://localhost:8000/", 40
        )
        self.assertEqual(load["page"]["title"], "Ostrelo")
        self.assertTrue(is_dark(load["pixel"]), load["pixel"])
        self.assertNotIn(FOREIGN_LINE, run.stderr())
        server = run.server_pid()
        run.close()
        wait_until("our server to be gone", lambda: process_gone(server), 10)


if __name__ == "__main__":
    unittest.main()
