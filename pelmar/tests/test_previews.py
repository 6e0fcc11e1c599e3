"""A running job's preview pictures go out only when new and a few times a second at most,
the newest held back one going out with a later update; the other progress fields go out
with every update."""
import unittest

from pelmar.jobs.previews import PREVIEWS_PER_SECOND, PreviewGate
from pelmar.jobs.queue import JobQueue
from pelmar.tests.support import wait_for

GAP = 1.0 / PREVIEWS_PER_SECOND


class PreviewGateTest(unittest.TestCase):
    def test_which_updates_carry_a_picture(self):
        # (time, picture sent by the job or None) -> picture published or None
        cases = [
            ("the first picture goes out at once", [(0.0, "A")], ["A"]),
            ("a picture again within the interval waits", [(0.0, "A"), (GAP / 2, "B")], ["A", None]),
            (
                "the waiting one goes out with the next update due",
                [(0.0, "A"), (GAP / 2, "B"), (GAP, None)],
                ["A", None, "B"],
            ),
            (
                "only the newest of those held back goes out",
                [(0.0, "A"), (0.01, "B"), (0.02, "C"), (GAP + 0.02, "C")],
                ["A", None, None, "C"],
            ),
            (
                "the same picture again is not sent again",
                [(0.0, "A"), (GAP * 2, "A"), (GAP * 4, None)],
                ["A", None, None],
            ),
            ("pictures a full interval apart all go out", [(0.0, "A"), (GAP, "B"), (GAP * 2, "C")], ["A", "B", "C"]),
        ]
        for name, updates, expected in cases:
            with self.subTest(name):
                gate = PreviewGate()
                published = []
                for now, picture in updates:
                    progress = {"step": 1} if picture is None else {"step": 1, "preview_b64": picture}
                    out = gate.take(progress, now)
                    self.assertEqual(out["step"], 1)
                    published.append(out.get("preview_b64"))
                self.assertEqual(published, expected)

    def test_the_progress_handed_in_is_left_as_it_was(self):
        progress = {"step": 1, "preview_b64": "A"}
        PreviewGate().take(progress, 0.0)
        PreviewGate().take(progress, 0.0)
        self.assertEqual(progress, {"step": 1, "preview_b64": "A"})


class BurstOfStepsTest(unittest.TestCase):
    """A job that makes a new picture at each of 200 quick steps."""

    def test_its_events_carry_a_few_pictures_a_second_and_the_list_sends_none_twice(self):
        events = []
        queue = JobQueue(lambda kind, data: events.append(data), 0.001, lambda level, message: None)
        self.addCleanup(queue.stop)

        def run(job):
            for step in range(1, 201):
                yield {
                    "status": "image_generating",
                    "progress": {"step": step, "total_steps": 200, "preview_b64": f"P{step}"},
                }
            return {"image_url": "/api/outputs/x.png"}

        job = queue.submit("image", {"prompt": "burst"}, run)
        wait_for(lambda: (queue.get(job["id"]) or {}).get("status") == "complete", what="the burst to finish")
        running = [e for e in events if e["status"] == "image_generating"]
        pictures = [e["progress"]["preview_b64"] for e in running if "preview_b64" in e["progress"]]
        self.assertEqual(len(running), 200, "every step still goes out")
        self.assertEqual(pictures[0], "P1")
        self.assertEqual(len(pictures), len(set(pictures)), "no picture twice")
        elapsed = running[-1]["progress"]["elapsed"] - running[0]["progress"]["elapsed"]
        self.assertLessEqual(len(pictures), PREVIEWS_PER_SECOND * elapsed + 1)
