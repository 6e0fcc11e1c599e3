"""Bounds on pixel work: a result over the picture limits is refused before ffmpeg starts, each
child's address space is sized from its pixels, and all children together hold no more
megapixels than the budget (a call waits its turn, or is refused with the reason)."""
import base64
import struct
import threading
import time
import unittest
import zlib
from unittest import mock

from pelmar.media import ffmpeg, pixel_bounds
from pelmar.media.gate import FairGate
from pelmar.media.png import SIGNATURE, _chunk
from pelmar.tests.support import DEADLINE, FakeFfmpeg, FakeFfmpegCase, LiveJobsCase, at_once, wait_for

MIB = 1024 * 1024


def zero_png(width: int, height: int) -> bytes:
    """A black RGB picture, made row by row: 10000x10000 is 284 KiB."""
    packer = zlib.compressobj(9)
    row = bytes(1 + 3 * width)
    data = b"".join(packer.compress(row) for _ in range(height)) + packer.flush()
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return SIGNATURE + _chunk(b"IHDR", header) + _chunk(b"IDAT", data) + _chunk(b"IEND", b"")


def b64(data: bytes) -> str:
    return base64.b64encode(data).decode("ascii")


class ResultSizeTest(FakeFfmpegCase):
    def test_a_result_over_the_limits_is_refused_before_ffmpeg_starts(self):
        picture = b64(zero_png(10000, 10000))  # within the limits, its extension is not
        for direction, size in [("left", "12500x10000"), ("up", "10000x12500")]:
            with self.subTest(direction):
                answer = self.srv.post("/api/brisquel/zoom-out", {"image_b64": picture, "direction": direction})
                self.assertEqual(answer.status, 413, answer.body[:300])
                self.assertIn(
                    f"The result would be too large to edit further: The picture is too large ({size})",
                    answer.json()["detail"],
                )
        self.assertEqual(self.fake.started(), [], "no ffmpeg ran")
        self.assertEqual(self.srv.get("/api/outputs").json()["outputs"], [], "nothing kept")


class MegapixelBudgetTest(FakeFfmpegCase):
    # A 1000x1000 edit holds 3 megapixels (the picture and two frames of its result).
    CONFIG = {"megapixels_in_flight": 4, "max_media_processes": 4}
    SECONDS = 1.5

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.picture = b64(zero_png(1000, 1000))

    def edit(self):
        return self.srv.post("/api/brisquel/edit", {"image_b64": self.picture, "instruction": "warmer"})

    def test_large_pictures_take_their_turn(self):
        before = len(self.fake.started())
        with mock.patch("pelmar.routes.brisquel.MEDIA_WAIT_SECONDS", DEADLINE):  # however slow the machine
            answers = at_once([self.edit] * 4)
        self.assertNotIn(None, answers)
        self.assertTrue(all(a.status != 503 for a in answers), [a.body[:200] for a in answers])
        self.assertEqual(len(self.fake.started()) - before, 4, "every call ran")
        self.assertEqual(self.fake.most_at_once(), 1, "the budget holds one such edit at a time")

    def test_work_over_the_whole_budget_is_refused_at_once(self):
        before = len(self.fake.started())
        answer = self.srv.post(
            "/api/brisquel/multi-ref", {"image_b64": self.picture, "reference_b64s": [self.picture] * 4}
        )
        self.assertEqual(answer.status, 413, answer.body[:300])
        self.assertEqual(
            answer.json()["detail"],
            "The work needs 6 megapixels at once; this server works on at most 4 megapixels at a time",
        )
        self.assertEqual(len(self.fake.started()), before, "no ffmpeg ran")

    def test_a_call_that_waits_past_its_deadline_is_refused_with_the_reason(self):
        slow = FakeFfmpeg(self.srv.root / "slow-ffmpeg", seconds=6)
        with mock.patch.object(ffmpeg, "ffmpeg_path", return_value=str(slow.path)), mock.patch.object(
            pixel_bounds, "WAIT_SECONDS", 0.5
        ):
            first = threading.Thread(target=self.edit)
            first.start()
            wait_for(lambda: slow.started(), what="the first edit's ffmpeg to start")
            answer = self.edit()
            first.join(DEADLINE)
        self.assertEqual(answer.status, 503, answer.body[:300])
        self.assertIn("busy with other large pictures", answer.json()["detail"])
        self.assertEqual(len(slow.started()), 1, "the refused call started nothing")


class BoundedWaitTest(FakeFfmpegCase):
    """A picture operation the page waits for answers within its bound or is refused with the
    reason, never held for the minutes the media workers may stay busy."""

    CONFIG = {"max_media_processes": 1}
    SECONDS = 5.0  # each run holds the only place this long
    BOUND = 2.0

    def ask(self, path, body):
        started = time.monotonic()
        answer = self.srv.post(path, body)
        return answer, time.monotonic() - started

    def test_a_busy_worker_refuses_the_operation_within_its_bound(self):
        picture = b64(zero_png(64, 48))
        edit = ("/api/brisquel/edit", {"image_b64": picture, "instruction": "warmer"})
        removal = ("/api/brisquel/remove-bg", {"image": picture})
        # (case, the refusal's time at least, at most): with nothing known of the holds yet it
        # waits out its bound; once a hold of SECONDS is known, the line ahead is too long at once
        rows = [("waits out its bound", self.BOUND, self.SECONDS), ("refused at once", 0, self.BOUND)]
        with mock.patch("pelmar.routes.brisquel.MEDIA_WAIT_SECONDS", self.BOUND):
            for case, least, most in rows:
                with self.subTest(case):
                    runs = len(self.fake.started())
                    holder = threading.Thread(target=self.ask, args=edit)
                    holder.start()
                    wait_for(lambda: len(self.fake.started()) > runs, what="the edit's ffmpeg to start")
                    answer, took = self.ask(*removal)
                    self.assertEqual(answer.status, 503, answer.body[:300])
                    self.assertEqual(answer.json()["detail"], "The media workers are busy; try again in a moment")
                    self.assertGreaterEqual(took, least)
                    self.assertLess(took, most)
                    holder.join(DEADLINE)
                    self.assertEqual(len(self.fake.started()), runs + 1, "the refused call started nothing")


class ChildMemoryTest(LiveJobsCase):
    def test_a_child_over_its_memory_bound_fails_with_the_reason(self):
        picture = zero_png(4000, 4000)
        stored = self.srv.app.outputs.add_bytes(picture, "img_large_1.png", {"mode": "image"})["filename"]
        # A bound that lets ffmpeg start (its libraries take about 270 MiB) but not hold a
        # 16-megapixel picture through the graph, with however few threads a small machine gives it.
        with mock.patch.object(pixel_bounds, "FLOOR_BYTES", 300 * MIB), mock.patch.object(
            pixel_bounds, "BYTES_PER_PIXEL", 0
        ):
            answer = self.srv.post("/api/brisquel/edit", {"image_b64": b64(picture), "instruction": "warmer"})
            job = self.submit("/api/queue/video", {"source_image_id": stored, "duration": 1, "fps": 8})
            done = self.events.wait_status(job["id"], ("complete", "failed", "cancelled"))
        self.assertEqual(answer.status, 413, answer.body[:300])
        self.assertIn("more than the 300 MiB of memory", answer.json()["detail"])
        self.assertEqual(done["status"], "failed")
        self.assertIn("more than the 300 MiB of memory", done["error"])
        self.assertEqual(
            [o["filename"] for o in self.srv.get("/api/outputs").json()["outputs"]], [stored], "nothing kept"
        )


class FairGateTest(unittest.TestCase):
    def test_waiters_come_in_in_order_and_a_large_one_is_not_overtaken(self):
        gate = FairGate(4)
        self.assertTrue(gate.acquire(1, amount=3))
        order = []

        def take(name, amount):
            if gate.acquire(DEADLINE, amount):
                order.append(name)

        large = threading.Thread(target=take, args=("large", 4))
        large.start()
        wait_for(lambda: len(gate._waiters) == 1, what="the large waiter to queue")
        small = threading.Thread(target=take, args=("small", 1))
        small.start()
        wait_for(lambda: len(gate._waiters) == 2, what="the small waiter to queue behind it")
        self.assertEqual(order, [], "one place is free, but the small waiter stays behind the large one")
        gate.release(3)
        large.join(DEADLINE)
        self.assertEqual(order, ["large"])
        gate.release(4)
        small.join(DEADLINE)
        self.assertEqual(order, ["large", "small"])

    def test_a_waiter_that_gives_up_lets_the_ones_behind_it_in(self):
        gate = FairGate(4)
        self.assertTrue(gate.acquire(1, amount=2))
        started = time.monotonic()
        self.assertFalse(gate.acquire(0.2, amount=4), "no room within its wait")
        self.assertGreaterEqual(time.monotonic() - started, 0.2)
        self.assertTrue(gate.acquire(1, amount=2), "the free places are taken by the next")
        self.assertFalse(gate.acquire(0, amount=5), "more than the gate holds is never granted")


if __name__ == "__main__":
    unittest.main()
