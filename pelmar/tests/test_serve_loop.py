"""The request loop: one thread at a time answers the requests that have come; one that waits
(a slow client, a stalled route) holds up the others a moment at most, requests sent before
the answers are read are all answered in order, and the threads left resting are few. The lead
is never lost (a thread that will not start keeps the old leader), a route that holds it too
long is caught, idle connections give way to new ones at the limit, and an idle loop sleeps."""
import base64
import json
import os
import selectors
import socket
import threading
import time
import unittest
from unittest import mock

from pelmar import turns
from pelmar.media.picture import picture_png
from pelmar.tests.support import DEADLINE, LiveServer, read_to_end, wait_for
from pelmar.web import serve_loop


class ServeLoopTest(unittest.TestCase):
    def setUp(self):
        self.srv = LiveServer(head_seconds=DEADLINE)
        self.addCleanup(self.srv.close)
        self.loop = self.srv.server.loop

    def answered_at_once(self) -> None:
        """Other requests are answered while something else waits."""
        started = time.monotonic()
        for method, path, body in [
            ("GET", "/api/app-status", None),
            ("GET", "/api/settings", None),
            ("PATCH", "/api/styles/default/strength", {"strength": 1.5}),
            ("GET", "/", None),
        ]:
            self.assertEqual(self.srv.request(method, path, body).status, 200, f"{method} {path}")
        self.assertLess(time.monotonic() - started, DEADLINE / 4)

    def test_a_client_that_takes_its_time_holds_up_no_one(self):
        (self.srv.dist_dir / "assets" / "large.js").write_bytes(b"x" * (32 * 1024 * 1024))
        host = self.srv.host_header
        # (case, what the client sends before it goes quiet, and how much of the answer it reads)
        rows = [
            ("a head sent in pieces", b"GET /api/settings HTTP/1.1\r\nHost: "),
            (
                "a body sent in pieces",
                f"PUT /api/settings HTTP/1.1\r\nHost: {host}\r\nX-Ostrelo-Client: studio\r\n"
                'Content-Type: application/json\r\nContent-Length: 40\r\n\r\n{"output'.encode(),
            ),
            ("an answer it does not read", f"GET /assets/large.js HTTP/1.1\r\nHost: {host}\r\n\r\n".encode()),
        ]
        for label, sent in rows:
            with self.subTest(label):
                slow = socket.socket()
                self.addCleanup(slow.close)
                slow.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                slow.settimeout(DEADLINE)
                slow.connect((self.srv.address, self.srv.port))
                passed = self.loop.passed
                slow.sendall(sent)  # and then nothing for now
                wait_for(lambda: self.loop.passed > passed, what="the loop to go on without it")
                self.answered_at_once()
                slow.close()

    def test_a_wait_nobody_announced_holds_up_the_others_a_moment_at_most(self):
        release = threading.Event()
        self.addCleanup(release.set)
        self.srv.app.router.add("GET", "/api/stall", lambda req: release.wait(DEADLINE) and {"ok": True})
        stalled = {}
        asker = threading.Thread(target=lambda: stalled.setdefault("status", self.srv.get("/api/stall").status))
        asker.start()
        self.answered_at_once()
        self.assertEqual(stalled, {}, "the stalled request is still at work")
        release.set()
        asker.join(DEADLINE)
        self.assertEqual(stalled, {"status": 200})
        self.loop.unannounced.clear()  # the wait this test makes on purpose

    def test_requests_sent_before_the_answers_are_read_are_all_answered_in_order(self):
        host = self.srv.host_header
        paths = ["/api/app-status", "/api/settings", "/api/queue", "/api/app-status"]
        sock = self.srv.connect()
        self.addCleanup(sock.close)
        heads = [f"GET {path} HTTP/1.1\r\nHost: {host}\r\n\r\n" for path in paths[:-1]]
        heads.append(f"GET {paths[-1]} HTTP/1.1\r\nHost: {host}\r\nConnection: close\r\n\r\n")
        sock.sendall("".join(heads).encode())
        answers = read_to_end(sock).split(b"HTTP/1.1 ")[1:]
        self.assertEqual([a.split(b" ", 1)[0] for a in answers], [b"200"] * len(paths))
        bodies = [json.loads(a.partition(b"\r\n\r\n")[2]) for a in answers]
        self.assertIn("ready", bodies[0])
        self.assertIn("items", bodies[2])

    def test_few_threads_are_left_resting(self):
        before = threading.active_count()
        slow = []
        for _ in range(12):  # each steps aside: the loop goes on in another thread
            sock = self.srv.connect()
            sock.sendall(b"GET /api/settings HTTP/1.1\r\nHost: ")
            slow.append(sock)
        wait_for(lambda: self.loop.passed >= 12, what="the loop to go on without each")
        for sock in slow:
            sock.sendall(f"{self.srv.host_header}\r\nConnection: close\r\n\r\n".encode())
            self.assertTrue(read_to_end(sock).startswith(b"HTTP/1.1 200 "))
            sock.close()
        wait_for(lambda: threading.active_count() <= before + 4, what="the threads over the few resting to end")
        self.assertLessEqual(self.loop.threads_resting(), 4)
        self.answered_at_once()

    def test_a_thread_that_will_not_start_at_a_hand_over_loses_no_lead(self):
        release = threading.Event()
        self.addCleanup(release.set)
        for label, waits in [
            ("a request that steps aside", lambda: turns.step_aside() or release.wait(DEADLINE)),
            ("a request the watch passes by", lambda: release.wait(DEADLINE)),
        ]:
            with self.subTest(label):
                release.clear()
                srv = LiveServer(head_seconds=DEADLINE)  # no thread rests yet: the hand-over starts one
                self.addCleanup(srv.close)
                srv.app.router.add("GET", "/api/stall", lambda req, waits=waits: waits() and {"ok": True})
                refused = []

                class WillNotStart(threading.Thread):
                    def start(self):
                        if not refused:  # the first start, at the hand-over; later ones work
                            refused.append(self.name)
                            raise RuntimeError("can't start new thread")
                        super().start()

                with mock.patch.object(serve_loop, "Thread", WillNotStart):
                    stalled = {}
                    asker = threading.Thread(target=lambda: stalled.setdefault("status", srv.get("/api/stall").status))
                    asker.start()
                    wait_for(lambda: refused, what="a start to fail")
                    started = time.monotonic()
                    self.assertEqual(srv.request("GET", "/api/app-status", timeout=3).status, 200)
                    self.assertEqual(srv.request("GET", "/api/settings", timeout=3).status, 200)
                    self.assertLess(time.monotonic() - started, 3)
                self.assertEqual(stalled, {}, "the stalled request is still at work")
                release.set()
                asker.join(DEADLINE)
                self.assertEqual(stalled, {"status": 200})
                logged = [line for line in srv.app.logged if "could not start a thread" in line]
                self.assertTrue(logged and "can't start new thread" in logged[-1], srv.app.logged[-5:])
                srv.server.loop.unannounced.clear()  # the second row's wait is one on purpose

    def test_a_route_that_holds_the_lead_without_stepping_aside_is_caught(self):
        def slow(req, aside):
            if aside:
                turns.step_aside()
            else:  # however slow the machine, until the watch has passed the lead on
                passed = self.loop.passed
                wait_for(lambda: self.loop.passed > passed, what="the watch to pass the lead on")
            time.sleep(0.6)
            return {"ok": True}

        self.srv.app.router.add("GET", "/api/holds", lambda req: slow(req, False))
        self.srv.app.router.add("GET", "/api/steps-aside", lambda req: slow(req, True))
        with mock.patch.object(serve_loop, "HELD_TOO_LONG", 0.3):
            self.assertEqual(self.srv.get("/api/steps-aside").status, 200)
            self.assertEqual(self.loop.unannounced, [])
            self.assertEqual(self.srv.get("/api/holds").status, 200)
            # Noted as the request ends, which may be just after its answer reached us.
            wait_for(lambda: self.loop.unannounced, what="the held lead to be noted")
            [(line, seconds, where)] = self.loop.unannounced
        self.assertEqual(line, "GET /api/holds HTTP/1.1")
        self.assertGreaterEqual(seconds, 0.3)
        self.assertRegex(where, r"^(support|test_serve_loop)\.py:\d+ (wait_for|slow) <", "where it waited")
        self.assertTrue(any("without stepping aside" in line and "/api/holds" in line for line in self.srv.app.logged))
        # The suite's own servers fail the test that made such a wait.
        with self.assertRaises(AssertionError) as caught:
            self.srv.close()
        self.assertIn("GET /api/holds", str(caught.exception))

    def test_the_stores_waits_step_aside_themselves(self):
        tiny = base64.b64encode(picture_png("saved", 1, 8, 8)).decode()
        held = threading.Lock()
        real_fsync = os.fsync

        def slow_fsync(fd):
            with held:  # as long as the test holds it
                real_fsync(fd)

        for label, blocked, method, path, body in [
            ("the outputs index, another request scanning it", self.srv.app.outputs._lock, "GET", "/api/outputs", None),
            ("a file written to the disk", held, "POST", "/api/brisquel/save", {"image_b64": tiny, "instruction": "x"}),
        ]:
            with self.subTest(label), mock.patch.object(serve_loop, "HELD_TOO_LONG", 0.3):
                with mock.patch("pelmar.store.files.os.fsync", slow_fsync):
                    blocked.acquire()
                    answer = {}
                    asker = threading.Thread(
                        target=lambda: answer.setdefault("status", self.srv.request(method, path, body).status)
                    )
                    asker.start()
                    time.sleep(0.5)  # it waits meanwhile
                    self.answered_at_once()
                    blocked.release()
                    asker.join(DEADLINE)
                self.assertEqual(answer, {"status": 200})
                self.assertEqual(self.loop.unannounced, [])

    def test_idle_connections_give_way_to_the_page_at_the_limit(self):
        limit = self.srv.server.connections.limit
        hog = IdleHog(self.srv, limit)
        self.addCleanup(hog.stop)
        wait_for(lambda: self.srv.server.connections.open_count() >= limit, what="every connection to be held")
        statuses = []
        kept = self.srv.connect()  # the page's own kept-alive connection, idle between its requests
        self.addCleanup(kept.close)
        for i in range(150):
            if i % 3:
                statuses.append(self.srv.request("GET", "/api/app-status").status)  # a fresh connection each
            else:
                kept, status = self.on_kept_alive(kept, "/api/settings")
                statuses.append(status)
        self.assertEqual(statuses.count(200), 150, f"{statuses.count(503)} answered 503")
        self.assertGreater(hog.reopened, 0, "the idle ones gave way")

    def on_kept_alive(self, sock: socket.socket, path: str):
        """(the connection, the status) of a request on the page's kept-alive connection: on
        a new one when the server ended it meanwhile, as a browser does."""
        for _ in range(2):
            try:
                sock.sendall(f"GET {path} HTTP/1.1\r\nHost: {self.srv.host_header}\r\n\r\n".encode())
                return sock, int(read_answer(sock).split(b" ", 2)[1])
            except OSError:
                sock.close()
                sock = self.srv.connect()
        raise AssertionError(f"{path} got no answer on a new connection either")

    def test_an_idle_loop_sleeps(self):
        def wakes() -> int:
            total = 0
            for thread in threading.enumerate():
                if thread.name.startswith("pelmar-loop"):
                    with open(f"/proc/self/task/{thread.native_id}/status") as f:
                        total += next(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches"))
            return total

        self.answered_at_once()  # its connections closed: nothing is kept alive
        before = wakes()
        time.sleep(1)
        self.assertLess(wakes() - before, 5)


def read_answer(sock: socket.socket) -> bytes:
    """One answer with its Content-Length body from a kept-alive connection."""
    got = b""
    while b"\r\n\r\n" not in got:
        chunk = sock.recv(65536)
        if not chunk:
            raise ConnectionError(f"closed after {got!r}")
        got += chunk
    head, _, body = got.partition(b"\r\n\r\n")
    length = int(next(f.split(b":")[1] for f in head.split(b"\r\n") if f.lower().startswith(b"content-length:")))
    while len(body) < length:
        body += sock.recv(65536)
    return head


class IdleHog:
    """A local program holding `count` connections that send nothing, opening a new one for
    each the server ends."""

    def __init__(self, srv: LiveServer, count: int):
        self._srv = srv
        self._selector = selectors.DefaultSelector()
        self._stopped = threading.Event()
        self.reopened = 0
        for _ in range(count):
            self._open()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _open(self) -> None:
        sock = socket.create_connection((self._srv.address, self._srv.port), timeout=DEADLINE)
        sock.setblocking(False)
        self._selector.register(sock, selectors.EVENT_READ)

    def _run(self) -> None:
        while not self._stopped.is_set():
            for key, _ in self._selector.select(0.1):
                sock = key.fileobj
                try:
                    sock.recv(4096)  # the end, or a 503 just before it
                except BlockingIOError:
                    continue
                except OSError:
                    pass
                self._selector.unregister(sock)
                sock.close()
                if not self._stopped.is_set():
                    self.reopened += 1
                    self._open()

    def stop(self) -> None:
        self._stopped.set()
        self._thread.join(DEADLINE)
        for key in list(self._selector.get_map().values()):
            key.fileobj.close()
        self._selector.close()


if __name__ == "__main__":
    unittest.main()
