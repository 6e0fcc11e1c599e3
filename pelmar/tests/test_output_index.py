"""The outputs listing: records in the records database, an index that follows the library's
own writes and deletions, reads the records of new files only, and sees files changed behind
its back; the older `.meta` records are imported once."""
import json
import os
import shutil
import sqlite3
import tempfile
import time
import unittest
from pathlib import Path
from unittest import mock

from pelmar.media.picture import picture_png
from pelmar.store import outputs as outputs_module
from pelmar.store.database import Database
from pelmar.store.outputs import OutputLibrary
from pelmar.store.trash import Trash
from pelmar.tests.support import records_db

PNG = picture_png("index", 1, 8, 8)


class OutputIndexTest(unittest.TestCase):
    def setUp(self):
        root = Path(tempfile.mkdtemp(prefix="pelmar-index-"))
        self.addCleanup(shutil.rmtree, root, True)
        self.folder = root / "outputs"
        self.root = root
        self.logged = []
        self.db = self.open_db()
        self.library = self.open_library()

    def open_db(self):
        db = Database(self.root, lambda level, message: self.logged.append(message))
        self.addCleanup(db.close)
        return db

    def open_library(self, db=None):
        return OutputLibrary(
            lambda: self.folder,
            lambda level, message: self.logged.append(message),
            Trash(self.root / "Trash"),
            db or self.db,
        )

    def sql(self, statement, params=()):
        with records_db(self.root) as db:
            db.execute(statement, params)

    def add(self, name, prompt="", created=None):
        record = self.library.add_bytes(PNG, name, {"mode": "image", "prompt": prompt})
        if created is not None:  # a fixed time, so the order does not hang on the clock
            self.sql("UPDATE outputs SET created = ? WHERE filename = ?", (created, name))
            self.library = self.reopen()
        return record

    def reopen(self):
        return self.open_library()

    def plant(self, name):
        """An output written by some other program, not through the library."""
        (self.folder / name).write_bytes(PNG)

    def listed(self, library=None):
        """The listing's names and prompts; its text always says the same as its records."""
        library = library or self.library
        records = library.list()
        self.assertEqual(json.loads(library.listing_json()), {"outputs": records})
        return [(r["filename"], r["prompt"]) for r in records]

    def counting_reads(self):
        reads = []
        real = OutputLibrary._records_of

        def records_of(library, names):
            names = list(names)
            reads.extend(names)
            return real(library, names)

        patch = mock.patch.object(OutputLibrary, "_records_of", records_of)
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
        again = self.open_library()
        self.assertEqual(self.listed(again), [("img_c.png", "c"), ("img_a.png", "a")], "the same after a restart")

    def test_a_refresh_reads_only_the_records_of_new_files(self):
        for n in range(20):
            self.add(f"img_{n:02d}.png", f"p{n}", created=float(n))
        self.listed()
        reads = self.counting_reads()
        self.library.add_bytes(PNG, "img_new.png", {"prompt": "new"})
        self.assertEqual(self.listed()[0], ("img_new.png", "new"))
        self.assertEqual(reads, [], "its own write is known without reading it back")
        self.plant("img_foreign.png")
        self.assertIn(("img_foreign.png", None), self.listed())
        self.assertEqual(reads, ["img_foreign.png"])
        self.listed()
        self.assertEqual(len(reads), 1, "nothing changed, nothing read")

    def test_files_and_rows_changed_behind_its_back(self):
        def drop_file(name):
            (self.folder / name).unlink()

        def drop_row(name):
            self.sql("DELETE FROM outputs WHERE filename = ?", (name,))

        def damage_row(name):
            self.sql("UPDATE outputs SET character_ids = '[1, ' WHERE filename = ?", (name,))

        def plant_row(name):
            self.sql("UPDATE outputs SET prompt = x'ff' WHERE filename = ?", (name,))

        # (label, what is done to a listed output, what the listing shows of it after a restart)
        rows = [
            ("its file removed", drop_file, None),
            ("its row removed", drop_row, ("img_keep.png", None)),
            ("its row damaged", damage_row, ("img_keep.png", None)),
            ("a row of the wrong shape", plant_row, ("img_keep.png", None)),
        ]
        for label, change, shown in rows:
            with self.subTest(label):
                self.add("img_keep.png", "kept", created=1.0)
                self.add("img_other.png", "other", created=0.5)
                self.listed()
                change("img_keep.png")
                self.library = self.reopen()
                listed = self.listed()
                self.assertEqual(listed[0] if listed[0][0] == "img_keep.png" else None, shown)
                self.assertIn(("img_other.png", "other"), listed)
                for name in ("img_keep.png", "img_other.png"):
                    (self.folder / name).unlink(missing_ok=True)
                self.assertEqual(self.listed(), [])
        self.assertIn("skipping damaged output record 'img_keep.png'", self.logged)

    def test_a_change_after_a_quiet_spell_is_seen(self):
        """A folder unchanged for a while is trusted without a scan, until it changes again."""
        self.add("img_old.png", "old", created=1.0)
        past = time.time() - 60
        os.utime(self.folder, (past, past))
        self.listed()
        reads = self.counting_reads()
        self.assertEqual(self.listed(), [("img_old.png", "old")])
        self.plant("img_late.png")
        self.assertEqual(self.listed()[0], ("img_late.png", None))
        self.assertEqual(reads, ["img_late.png"])

    def test_changes_hidden_by_a_coarse_clock_right_after_its_own_write(self):
        """Another program's change in the same clock tick as the library's write leaves the
        folder's time as it was; the listing still sees it."""

        def add_file(name):
            self.plant("img_planted.png")

        def remove_file(name):
            (self.folder / name).unlink()

        def replace_file(name):
            (self.folder / ".swap.tmp").write_bytes(PNG)
            os.replace(self.folder / ".swap.tmp", self.folder / name)

        new, old = ("img_new.png", "new"), ("img_old.png", "old")
        # (label, what the other program does, to which output, the listing then)
        rows = [
            ("a file added", add_file, None, [new, old]),
            ("the new file removed", remove_file, "img_new.png", [old]),
            ("the new file replaced", replace_file, "img_new.png", [new, old]),
        ]
        for label, change, name, expected in rows:
            with self.subTest(label):
                self.add("img_old.png", "old", created=1.0)
                self.listed()
                self.library.add_bytes(PNG, "img_new.png", {"prompt": "new"})
                self.assertEqual(self.listed(), [new, old])
                reads = self.counting_reads()
                mtime = os.stat(self.folder).st_mtime_ns
                change(name)
                os.utime(self.folder, ns=(mtime, mtime))
                listed = self.listed()
                self.assertEqual([n for n in listed if n[0] != "img_planted.png"], expected)
                self.assertEqual(("img_planted.png", None) in listed, change is add_file)
                if change is replace_file:
                    self.assertEqual(reads, ["img_new.png"], "a file put in another's place is read again")
                for path in self.folder.iterdir():
                    if path.is_file():
                        path.unlink()

    def test_a_change_hidden_by_the_clock_is_seen_once_things_settle(self):
        """Past the seconds a coarse clock may lag, the folder's time is trusted again, but the
        first listing then still looks once at a folder the library itself changed last."""
        self.add("img_old.png", "old", created=1.0)
        self.listed()
        self.library.add_bytes(PNG, "img_new.png", {"prompt": "new"})
        mtime = os.stat(self.folder).st_mtime_ns
        self.plant("img_planted.png")
        os.utime(self.folder, ns=(mtime, mtime))
        later = time.time() + outputs_module.SETTLE_SECONDS + 1
        with mock.patch.object(outputs_module.time, "time", return_value=later):
            self.assertIn(("img_planted.png", None), self.listed())
            looks = []
            real = OutputLibrary._inodes
            with mock.patch.object(OutputLibrary, "_inodes", staticmethod(lambda f: looks.append(f) or real(f))):
                self.library.list()
            self.assertEqual(looks, [], "looked at once, then trusted")

    def test_a_full_disk_lists_no_half_output(self):
        self.add("img_kept.png", "kept", created=1.0)
        with mock.patch.object(outputs_module, "move_file", side_effect=OSError(28, "No space left on device")):
            with self.assertRaises(OSError):
                self.library.add_bytes(PNG, "img_full.png", {"prompt": "full"}, ["seed: 1"])
        self.assertEqual(self.listed(), [("img_kept.png", "kept")])
        self.assertEqual(os.listdir(self.folder / "logs"), [], "the log went with it")
        with records_db(self.root) as db:
            names = [r[0] for r in db.execute("SELECT filename FROM outputs")]
        self.assertEqual(names, ["img_kept.png"], "the record went with it")

        def full(what, step):
            raise sqlite3.OperationalError("database or disk is full")

        with mock.patch.object(self.db, "write", full):
            with self.assertRaises(sqlite3.OperationalError):
                self.library.add_bytes(PNG, "img_late.png", {"prompt": "late"})
        self.assertEqual([p.name for p in self.folder.iterdir() if p.is_file()], ["img_kept.png"])

    def test_older_meta_records_are_imported_once(self):
        self.db.close()
        shutil.rmtree(self.root)
        meta = self.folder / ".meta"
        meta.mkdir(parents=True)
        outside = self.root / "elsewhere.json"
        outside.write_text(json.dumps({"filename": "img_linked.png", "prompt": "outside"}))
        records = {
            "img_old.png": {"filename": "img_old.png", "prompt": "old", "created": 1.0, "character_ids": ["c1"]},
            "img_damaged.png": '{"filename": "img_damaged.png", "prompt": "cut sh',
            "img_shape.png": {"filename": "img_shape.png", "prompt": ["not text"]},
            "img_other.png": {"filename": "img_elsewhere.png", "prompt": "named for another"},
        }
        for name, record in records.items():
            (self.folder / name).write_bytes(PNG)
            (meta / (name + ".json")).write_text(record if isinstance(record, str) else json.dumps(record))
        (self.folder / "img_linked.png").write_bytes(PNG)
        (meta / "img_linked.png.json").symlink_to(outside)
        self.db = self.open_db()
        self.library = self.open_library()
        listed = dict(self.listed())
        self.assertEqual(listed.pop("img_old.png"), "old")
        self.assertEqual(set(listed.values()), {None}, "damaged, misnamed and linked records are not taken")
        self.assertEqual(self.library.get("img_old.png")["character_ids"], ["c1"])
        self.assertTrue(any("skipping damaged record img_damaged.png.json" in m for m in self.logged))

        (meta / "img_old.png.json").write_text(json.dumps({"filename": "img_old.png", "prompt": "edited"}))
        self.library = self.reopen()
        self.assertIn(("img_old.png", "old"), self.listed(), "imported once; the old file is no longer read")
        self.assertTrue((meta / "img_old.png.json").is_file(), "the old files are left as they are")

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
