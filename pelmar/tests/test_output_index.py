"""The outputs listing's index: it follows the library's own writes and deletions, reads only
records that are new or changed, and sees files changed behind its back."""
import json
import os
import shutil
import tempfile
import time
import unittest
from pathlib import Path
from unittest import mock

from pelmar.media.picture import picture_png
from pelmar.store import outputs as outputs_module
from pelmar.store.outputs import OutputLibrary
from pelmar.store.trash import Trash
from pelmar.tests.support import wait_for

PNG = picture_png("index", 1, 8, 8)


class OutputIndexTest(unittest.TestCase):
    def setUp(self):
        root = Path(tempfile.mkdtemp(prefix="pelmar-index-"))
        self.addCleanup(shutil.rmtree, root, True)
        self.folder = root / "outputs"
        self.root = root
        self.logged = []
        self.library = self.open_library()
        self.addCleanup(self.library.close)

    def open_library(self):
        return OutputLibrary(
            lambda: self.folder, lambda level, message: self.logged.append(message), Trash(self.root / "Trash")
        )

    def add(self, name, prompt="", created=None):
        record = self.library.add_bytes(PNG, name, {"mode": "image", "prompt": prompt})
        if created is not None:  # a fixed time, so the order does not hang on the clock
            meta = self.folder / ".meta" / (name + ".json")
            meta.write_text(json.dumps({**json.loads(meta.read_text()), "created": created}))
        return record

    def plant(self, name, record=None):
        """An output written by some other program, not through the library."""
        (self.folder / name).write_bytes(PNG)
        if record is not None:
            (self.folder / ".meta" / (name + ".json")).write_text(json.dumps({"filename": name, **record}))

    def listed(self, library=None):
        """The listing's names and prompts; its text always says the same as its records."""
        library = library or self.library
        records = library.list()
        self.assertEqual(json.loads(library.listing_json()), {"outputs": records})
        return [(r["filename"], r["prompt"]) for r in records]

    def counting_reads(self):
        reads = []
        real = outputs_module.read_json

        def read_json(path, *args, **kwargs):
            reads.append(Path(path).name)
            return real(path, *args, **kwargs)

        patch = mock.patch.object(outputs_module, "read_json", read_json)
        patch.start()
        self.addCleanup(patch.stop)
        return reads

    def test_own_writes_and_deletions_show_at_once(self):
        self.add("img_a.png", "a", created=1.0)
        self.add("img_b.png", "b", created=2.0)
        self.assertEqual(self.listed(), [("img_b.png", "b"), ("img_a.png", "a")])
        self.assertTrue(self.library.delete("img_b.png"))
        self.assertEqual(self.listed(), [("img_a.png", "a")])
        self.add("img_c.png", "c")
        self.assertEqual(self.listed(), [("img_c.png", "c"), ("img_a.png", "a")])
        self.assertFalse(self.library.delete("img_b.png"), "already gone")
        self.assertEqual(self.listed(), [("img_c.png", "c"), ("img_a.png", "a")])
        self.library.close()
        again = self.open_library()
        self.addCleanup(again.close)
        self.assertEqual(self.listed(again), [("img_c.png", "c"), ("img_a.png", "a")], "the same after a restart")

    def test_a_refresh_reads_only_records_new_or_changed(self):
        for n in range(20):
            self.add(f"img_{n:02d}.png", f"p{n}", created=float(n))
        self.listed()
        reads = self.counting_reads()
        self.library.add_bytes(PNG, "img_new.png", {"prompt": "new"})
        self.assertEqual(self.listed()[0], ("img_new.png", "new"))
        self.assertEqual(reads, [], "its own write is known without reading it back")
        self.plant("img_foreign.png", {"prompt": "foreign", "created": time.time() + 60})
        meta = self.folder / ".meta" / "img_05.png.json"
        meta.write_text(json.dumps({**json.loads(meta.read_text()), "prompt": "edited in place"}))
        listed = dict(self.listed())
        self.assertEqual((listed["img_foreign.png"], listed["img_05.png"]), ("foreign", "edited in place"))
        self.assertEqual(sorted(reads), ["img_05.png.json", "img_foreign.png.json"])
        self.listed()
        self.assertEqual(len(reads), 2, "nothing changed, nothing read")

    def test_files_changed_behind_its_back(self):
        damaged = '{"filename": "img_keep.png", "prompt": "cut sh'

        def drop_file(name):
            (self.folder / name).unlink()

        def drop_record(name):
            (self.folder / ".meta" / (name + ".json")).unlink()

        def damage_record(name):
            (self.folder / ".meta" / (name + ".json")).write_text(damaged)

        # (label, what is done to a listed output, what the listing shows of it)
        rows = [
            ("its file removed", drop_file, None),
            ("its record removed", drop_record, ("img_keep.png", None)),
            ("its record damaged", damage_record, ("img_keep.png", None)),
        ]
        for label, change, shown in rows:
            with self.subTest(label):
                self.add("img_keep.png", "kept", created=1.0)
                self.add("img_other.png", "other", created=0.5)
                self.listed()
                change("img_keep.png")
                listed = self.listed()
                self.assertEqual(listed[0] if listed[0][0] == "img_keep.png" else None, shown)
                self.assertIn(("img_other.png", "other"), listed)
                for name in ("img_keep.png", "img_other.png"):
                    for path in (self.folder / name, self.folder / ".meta" / (name + ".json")):
                        path.unlink(missing_ok=True)
                self.assertEqual(self.listed(), [])
        self.assertIn("skipping damaged record img_keep.png.json", self.logged)

    def test_a_change_after_a_quiet_spell_is_seen(self):
        """Folders unchanged for a while are trusted without a scan, until they change again."""
        self.add("img_old.png", "old", created=1.0)
        past = time.time() - 60
        for folder in (self.folder, self.folder / ".meta"):
            os.utime(folder, (past, past))
        self.listed()
        reads = self.counting_reads()
        self.assertEqual(self.listed(), [("img_old.png", "old")])
        self.plant("img_late.png", {"prompt": "late", "created": 2.0})
        self.assertEqual(self.listed(), [("img_late.png", "late"), ("img_old.png", "old")])
        self.assertEqual(reads, ["img_late.png.json"])

    def test_changes_hidden_by_a_coarse_clock_right_after_its_own_write(self):
        """Another program's change in the same clock tick as the library's write leaves the
        folders' times as they were; the listing still sees it."""

        def replace_record(name):
            meta = self.folder / ".meta" / (name + ".json")
            fresh = meta.with_name(".swap.tmp")
            fresh.write_text(json.dumps({**json.loads(meta.read_text()), "prompt": "replaced"}))
            os.replace(fresh, meta)

        def edit_in_place(name):
            meta = self.folder / ".meta" / (name + ".json")
            meta.write_text(json.dumps({**json.loads(meta.read_text()), "prompt": "edited"}))

        def add_file(name):
            self.plant("img_planted.png")

        def remove_file(name):
            (self.folder / name).unlink()

        new, old = ("img_new.png", "new"), ("img_old.png", "old")
        # (label, what the other program does, to which output, the listing then)
        rows = [
            ("an older record replaced", replace_record, "img_old.png", [new, ("img_old.png", "replaced")]),
            ("the new record edited in place", edit_in_place, "img_new.png", [("img_new.png", "edited"), old]),
            ("a file added", add_file, None, [("img_planted.png", None), new, old]),
            ("the new file removed", remove_file, "img_new.png", [old]),
        ]
        for label, change, name, expected in rows:
            with self.subTest(label):
                self.add("img_old.png", "old", created=1.0)
                past = time.time() - 60
                os.utime(self.folder / ".meta" / "img_old.png.json", (past, past))
                self.listed()
                self.library.add_bytes(PNG, "img_new.png", {"prompt": "new"})
                self.assertEqual(self.listed(), [new, old])
                folders = [self.folder, self.folder / ".meta"]
                times = [os.stat(f).st_mtime_ns for f in folders]
                change(name)
                for folder, mtime in zip(folders, times):
                    os.utime(folder, ns=(mtime, mtime))
                self.assertEqual(self.listed(), expected)
                for path in [*self.folder.iterdir(), *(self.folder / ".meta").iterdir()]:
                    if path.is_file():
                        path.unlink()

    def test_an_old_record_edited_in_place_is_seen_once_its_writes_settle(self):
        with mock.patch.object(outputs_module, "SETTLE_SECONDS", 0.2):
            self.add("img_old.png", "old", created=1.0)
            meta = self.folder / ".meta" / "img_old.png.json"
            past = time.time() - 60
            for path in (meta, self.folder, self.folder / ".meta"):
                os.utime(path, (past, past))
            self.listed()
            self.library.add_bytes(PNG, "img_new.png", {"prompt": "new"})
            meta.write_text(json.dumps({**json.loads(meta.read_text()), "prompt": "edited"}))
            wait_for(lambda: ("img_old.png", "edited") in self.listed(), what="the edit to be listed")

    def test_another_save_location_has_its_own_listing(self):
        self.add("img_here.png", "here")
        first = self.folder
        self.folder = self.root / "elsewhere"
        self.add("img_there.png", "there")
        self.assertEqual(self.listed(), [("img_there.png", "there")])
        self.folder = first
        self.assertEqual(self.listed(), [("img_here.png", "here")])


if __name__ == "__main__":
    unittest.main()
