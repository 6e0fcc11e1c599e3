"""A save location swapped for a link after it was chosen: its real place is checked at every
write and listing, so no output goes into the studio's own folders (tmp/ is emptied at every
start), a refused one says why, and nothing listed there can vanish."""
import shutil
import tempfile
import unittest
from pathlib import Path

from pelmar.media.kinds import MEDIA_EXTS
from pelmar.tests.support import LiveJobsCase


def media_under(folder: Path):
    return sorted(p for p in folder.rglob("*") if p.suffix.lower() in MEDIA_EXTS)


class SwappedSaveLocationTest(LiveJobsCase):
    def finish(self, prompt):
        item = self.submit("/api/queue/image", {"prompt": prompt, "aspect_ratio": "1:1"})
        return self.events.wait_status(item["id"], ("complete", "failed"))

    def test_a_save_location_swapped_for_a_link_into_the_studio_s_folders_takes_nothing(self):
        data = self.srv.data_dir
        scratch = Path(tempfile.mkdtemp(prefix="pelmar-swap-"))
        self.addCleanup(shutil.rmtree, scratch, True)
        # (label, the save location chosen, where the link put in its place leads)
        rows = [
            ("the chosen folder into tmp/", scratch / "chosen", data / "tmp"),
            ("the chosen folder into uploads/", scratch / "other", data / "uploads"),
            ("the default outputs folder into tmp/", data / "outputs", data / "tmp"),
        ]
        for label, chosen, target in rows:
            with self.subTest(label):
                self.assertEqual(self.srv.post("/api/settings", {"output_dir": str(chosen)}).status, 200)
                kept = self.finish("before the swap")
                self.assertEqual(kept["status"], "complete", kept["error"])
                chosen.rename(chosen.with_name(chosen.name + ".moved"))  # the user's files, moved away
                chosen.symlink_to(target)
                in_target = media_under(target)
                failed = self.finish("after the swap")
                self.assertEqual(failed["status"], "failed")
                self.assertIn("studio's own folders", failed["error"])
                self.assertIn("through a link", failed["error"])
                self.assertEqual(media_under(target), in_target, "nothing was written there")
                self.assertEqual(self.srv.get("/api/outputs").json()["outputs"], [], "nothing there is listed")
                chosen.unlink()
                chosen.with_name(chosen.name + ".moved").rename(chosen)
                listed = [o["filename"] for o in self.srv.get("/api/outputs").json()["outputs"]]
                self.assertIn(kept["image_url"].rsplit("/", 1)[1], listed, "the folder back, its outputs listed")
        self.assertTrue([m for m in self.srv.app.logged if "nothing there is listed" in m])


if __name__ == "__main__":
    unittest.main()
