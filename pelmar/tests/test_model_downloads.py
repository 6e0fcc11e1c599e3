"""Model downloads against a live server: progress and the end reported on the event stream,
a download failed by the test switch, and the inventory by tier before and after."""
import unittest

from pelmar.tests.support import LiveServer, wait_for

MISSING = frozenset({"klein_9b", "lora_ink", "lora_film_grain"})


class ModelDownloadTest(unittest.TestCase):
    def setUp(self):
        self.serve(step_seconds=0.03)

    def serve(self, step_seconds):
        self.srv = LiveServer(
            missing_models=MISSING, failing_downloads=frozenset({"lora_ink"}), step_seconds=step_seconds
        )
        self.addCleanup(self.srv.close)
        self.events = self.srv.events()
        self.addCleanup(self.events.close)

    def status(self):
        return self.srv.get("/api/models/status").json()

    def of_key(self, event_type, key):
        return [e["data"] for e in self.events.of_type(event_type) if e["data"]["key"] == key]

    def download(self, key):
        answer = self.srv.post("/api/models/download", {"key": key})
        self.assertEqual(answer.status, 200, answer.body)
        return answer.json()

    def test_downloads_report_progress_then_their_end(self):
        cases = [
            # (key, name, end event, percents reported, installed afterwards)
            ("klein_9b", "Klein 9B", "model_download_complete", [25, 50, 75, 100], True),
            ("lora_ink", "Ink Wash LoRA", "model_download_failed", [25, 50], False),
        ]
        for key, name, end, percents, installed in cases:
            with self.subTest(key):
                self.assertEqual(self.download(key)["status"], "downloading")
                wait_for(lambda: self.of_key(end, key), what=f"{end} of {key}")
                self.assertEqual([e["percent"] for e in self.of_key("model_download_progress", key)], percents)
                self.assertTrue(all(e["name"] == name for e in self.of_key("model_download_progress", key)))
                self.assertEqual(self.of_key(end, key), [{"name": name, "key": key}])
                status = self.status()
                self.assertNotIn(key, status["downloading"])
                self.assertEqual({m["key"]: m["installed"] for m in status["models"]}[key], installed)
        self.assertEqual(self.of_key("model_download_complete", "lora_ink"), [], "a failure is no success")
        self.assertIn("download of Ink Wash LoRA failed", self.events.log_messages())

    def test_inventory_by_tier_and_repeated_or_unknown_requests(self):
        # Slow steps: the repeated request must come while the first download still runs,
        # however busy the machine.
        self.serve(step_seconds=2.5)
        before = self.status()
        self.assertEqual(before["tiers"]["style"], {"installed": 0, "total": 2, "installed_mb": 0, "total_mb": 400})
        self.assertEqual({m["tier"] for m in before["models"]}, {"starter", "feature", "style"})

        self.download("lora_film_grain")
        self.assertIn("lora_film_grain", self.status()["downloading"])
        self.assertEqual(self.download("lora_film_grain")["status"], "downloading", "one download per model")
        wait_for(lambda: self.of_key("model_download_complete", "lora_film_grain"), what="the download")
        self.assertEqual(
            self.status()["tiers"]["style"], {"installed": 1, "total": 2, "installed_mb": 220, "total_mb": 400}
        )
        self.assertEqual(len(self.of_key("model_download_progress", "lora_film_grain")), 4, "it ran once")
        self.assertEqual(self.download("lora_film_grain")["status"], "installed")
        self.assertEqual(self.srv.post("/api/models/download", {"key": "../../etc"}).status, 404)
        self.assertEqual(self.srv.post("/api/models/download", {}).status, 400)

    def test_a_fresh_install_lists_what_its_jobs_run_with(self):
        fresh = LiveServer(step_seconds=0.03)
        self.addCleanup(fresh.close)
        models = fresh.get("/api/models/status").json()["models"]
        self.assertEqual([m["key"] for m in models if not m["installed"]], [], "every job runs, so nothing is missing")
        self.assertEqual(
            sorted(m["key"] for m in self.status()["models"] if not m["installed"]), sorted(MISSING), "the switch"
        )


if __name__ == "__main__":
    unittest.main()
