"""Turns for the request threads: given in the order asked, one held too long counts no more,
a thread that waits gives its turn up, and the readiness poll never waits for one."""
import threading
import time
import unittest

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
    def test_the_readiness_poll_takes_no_turn_and_other_requests_wait_for_one(self):
        srv = LiveServer(request_turns=1)
        self.addCleanup(srv.close)
        turns = srv.server.turns
        turns.stale = DEADLINE  # the turn held below counts for the whole test
        turns.take()  # the only turn, held by this thread as by a request at work
        released = []
        self.addCleanup(lambda: released or turns.give_up())
        answers = {}

        def ask(path):
            answers[path] = srv.get(path).status

        waiting = threading.Thread(target=ask, args=("/api/settings",))
        waiting.start()
        wait_for(queued(turns, 1), what="the request to wait for a turn")
        started = time.monotonic()
        for path in ("/api/app-status", "/api/gpu-status", "/api/queue"):
            with self.subTest(path):
                self.assertEqual(srv.get(path).status, 200)
        self.assertLess(time.monotonic() - started, DEADLINE / 4)
        self.assertNotIn("/api/settings", answers, "still waiting for its turn")
        turns.give_up()
        released.append(True)
        waiting.join(DEADLINE)
        self.assertEqual(answers, {"/api/settings": 200})

    def test_a_client_that_takes_its_time_holds_no_turn(self):
        srv = LiveServer(request_turns=1, head_seconds=DEADLINE)
        self.addCleanup(srv.close)
        srv.server.turns.stale = DEADLINE  # only giving a turn up lets the next in
        rows = [
            ("a head sent in pieces", b"GET /api/settings HTTP/1.1\r\n", b"Host: "),
            (
                "a body sent in pieces",
                f"POST /api/settings HTTP/1.1\r\nHost: {srv.host_header}\r\nContent-Type: application/json\r\n"
                "Content-Length: 40\r\n\r\n".encode(),
                b'{"output',
            ),
        ]
        turns = srv.server.turns
        for label, head, more in rows:
            with self.subTest(label):
                slow = srv.connect()
                self.addCleanup(slow.close)
                given = turns.given
                slow.sendall(head + more)  # and then nothing for now
                wait_for(lambda: turns.given > given and not turns._held, what="its turn to be taken and given up")
                started = time.monotonic()
                self.assertEqual(srv.get("/api/settings").status, 200)
                self.assertLess(time.monotonic() - started, DEADLINE / 4)
                slow.close()


if __name__ == "__main__":
    unittest.main()
