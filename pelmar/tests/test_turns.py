"""Turns for the request threads: given in the order asked, one held too long counts no more,
a thread that waits gives its turn up, and each lane (writes, reads, light reads, the page's
files) waits only for its own."""
import threading
import time
import unittest

from pelmar.media.picture import picture_png
from pelmar.tests.support import DEADLINE, LiveServer, wait_for
from pelmar.turns import Turns, step_aside


def queued(turns: Turns, count: int):
    return lambda: len(turns._waiting) == count


class TurnsTest(unittest.TestCase):
    def test_turns_are_given_in_the_order_asked(self):
        turns = Turns(1)
        turns.take()
        order = []

        def ask(name):
            turns.take()
            order.append(name)
            turns.give_up()

        threads = []
        for n, name in enumerate("abc"):
            threads.append(threading.Thread(target=ask, args=(name,)))
            threads[-1].start()
            wait_for(queued(turns, n + 1), what=f"{name} to queue")
        self.assertEqual(order, [])
        turns.give_up()
        for thread in threads:
            thread.join(DEADLINE)
        self.assertEqual(order, ["a", "b", "c"])

    def test_a_thread_that_waits_gives_its_turn_up(self):
        turns = Turns(1)
        turns.take()
        got = threading.Event()

        def ask():
            turns.take()
            got.set()
            turns.give_up()

        other = threading.Thread(target=ask)
        other.start()
        wait_for(queued(turns, 1), what="the other thread to queue")
        step_aside()  # as before a wait for a commit, a child process or another job
        self.assertTrue(got.wait(DEADLINE))
        other.join(DEADLINE)
        step_aside()  # holding none, it changes nothing
        turns.take()
        turns.give_up()

    def test_a_turn_held_too_long_counts_no_more(self):
        turns = Turns(1, stale=0.2)
        holder = threading.Thread(target=turns.take)  # takes a turn and never gives it up
        holder.start()
        holder.join(DEADLINE)
        started = time.monotonic()
        turns.take()
        took = time.monotonic() - started
        turns.give_up()
        self.assertGreaterEqual(took, 0.15)
        self.assertLess(took, DEADLINE / 4)


class ServerTurnsTest(unittest.TestCase):
    def setUp(self):
        self.srv = LiveServer(request_turns=1, read_turns=1, light_turns=1, page_turns=1)
        self.addCleanup(self.srv.close)
        self.picture = self.srv.app.outputs.add_bytes(picture_png("x", 1, 8, 8), "img_turns_1.png", {"mode": "image"})

    def hold(self, turns: Turns) -> None:
        """Holds the lane's only turn, as a request at work would, for the rest of the test."""
        turns.stale = DEADLINE
        turns.take()
        self.addCleanup(turns.give_up)

    def test_each_lane_waits_only_for_its_own_turns(self):
        server = self.srv.server
        # (the lane, its turns, requests of it: the first waits while the lane's one turn is held)
        lanes = [
            ("writes", server.turns, [("PATCH", "/api/styles/default/strength", {"strength": 1.5})]),
            ("reads", server.read_turns, [("GET", "/api/settings", None)]),
            (
                "light reads",
                server.light_turns,
                [("GET", "/api/app-status", None), ("GET", "/api/gpu-status", None), ("GET", "/api/queue", None)],
            ),
            ("the page's files", server.page_turns, [("GET", "/", None), ("GET", "/assets/index-abc123.js", None)]),
        ]
        for lane, turns, (waiting, *_) in lanes:
            with self.subTest(lane):
                self.hold(turns)
                late = {}
                asker = threading.Thread(target=lambda: late.setdefault("status", self.srv.request(*waiting).status))
                asker.start()
                wait_for(queued(turns, 1), what=f"{waiting[1]} to wait for a turn")
                started = time.monotonic()
                for other, _, requests in lanes:
                    for method, path, body in requests if other != lane else ():
                        self.assertEqual(self.srv.request(method, path, body).status, 200, f"{method} {path}")
                self.assertLess(time.monotonic() - started, DEADLINE / 4)
                self.assertEqual(late, {}, "still waiting for its turn")
                turns.give_up()
                asker.join(DEADLINE)
                self.assertEqual(late, {"status": 200})

    def test_media_files_wait_for_no_write(self):
        self.hold(self.srv.server.turns)
        answer = self.srv.get(f"/api/outputs/{self.picture['filename']}")
        self.assertEqual(answer.status, 200)
        self.assertEqual(answer.body, picture_png("x", 1, 8, 8))

    def test_a_client_that_takes_its_time_holds_no_turn(self):
        srv = LiveServer(request_turns=1, read_turns=1, head_seconds=DEADLINE)
        self.addCleanup(srv.close)
        reads, writes = srv.server.read_turns, srv.server.turns
        # (case, what the client sends before it goes quiet, its lane, a request of that lane)
        rows = [
            ("a head sent in pieces", b"GET /api/settings HTTP/1.1\r\n", b"Host: ", reads, ("GET", "/api/settings")),
            (
                "a body sent in pieces",
                f"POST /api/settings HTTP/1.1\r\nHost: {srv.host_header}\r\nContent-Type: application/json\r\n"
                "Content-Length: 40\r\n\r\n".encode(),
                b'{"output',
                writes,
                ("PATCH", "/api/styles/default/strength", {"strength": 1.5}),
            ),
        ]
        for label, head, more, turns, (method, path, *body) in rows:
            with self.subTest(label):
                turns.stale = DEADLINE  # only giving a turn up lets the next in
                slow = srv.connect()
                self.addCleanup(slow.close)
                given = turns.given
                slow.sendall(head + more)  # and then nothing for now
                wait_for(lambda: turns.given > given and not turns._held, what="its turn to be taken and given up")
                started = time.monotonic()
                self.assertEqual(srv.request(method, path, *body).status, 200)
                self.assertLess(time.monotonic() - started, DEADLINE / 4)
                slow.close()


if __name__ == "__main__":
    unittest.main()
