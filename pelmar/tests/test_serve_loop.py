"""The request loop: one thread at a time answers the requests that have come; one that waits
(a slow client, a stalled route) holds up the others a moment at most, requests sent before
the answers are read are all answered in order, and the threads left resting are few."""
import json
import socket
import threading
import time
import unittest

from pelmar.tests.support import DEADLINE, LiveServer, read_to_end, wait_for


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


if __name__ == "__main__":
    unittest.main()
