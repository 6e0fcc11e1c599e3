"""A records database with a damaged page: the server starts, keeps the damaged file aside,
carries every row it can still read into a new one, lists the outputs on disk again, logs
what was lost and tells the page once; a page damaged while it runs fails only the requests
that read it, with the reason. Another program holding the write lock makes a save answer
503 within seconds, naming the records database."""
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from pelmar.media.picture import picture_png
from pelmar.tests.support import DEADLINE, LiveServer, records_db

PNG = picture_png("kept", 1, 8, 8)
OUTPUTS = 400  # rows over a dozen pages of the outputs table
PAGE = 4096


def pages_of(db_file: Path, table: str, kind: str):
    """The page numbers of one table's b-tree pages of a kind ("leaf", "internal", "overflow")."""
    with sqlite3.connect(str(db_file)) as db:
        return [n for (n,) in db.execute("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = ?", (table, kind))]


def zero_page(db_file: Path, number: int) -> None:
    with open(db_file, "r+b") as f:
        f.seek((number - 1) * PAGE)
        f.write(bytes(PAGE))


def checkpointed(data_dir: Path) -> Path:
    """The database file with everything of its write-ahead log in it."""
    with records_db(data_dir) as db:
        db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        assert db.execute("PRAGMA page_size").fetchone()[0] == PAGE
    return data_dir / "records.db"


class DamagedDatabaseAtStartTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One real database, made by the server; each case damages a copy of it.
        cls.made = Path(tempfile.mkdtemp(prefix="pelmar-damaged-"))
        srv = LiveServer(data_dir=cls.made / "data")
        try:
            cls.voice = srv.post(
                "/api/harnoval/voice/save", {"name": "Deep", "type": "design", "voice_description": "low"}
            ).json()["id"]
            cls.project = srv.post("/api/fiskarel/projects", {"name": "Cut", "data": None}).json()["id"]
            for i in range(OUTPUTS):
                srv.app.outputs.add_bytes(PNG, f"img_{i:04d}.png", {"mode": "image", "prompt": f"prompt {i}"})
        finally:
            srv.close()
        checkpointed(cls.made / "data")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.made, ignore_errors=True)

    def start_damaged(self, table, kind, pick):
        """A server started on a copy of the database with one page of `table` zeroed."""

        def damage(srv):
            shutil.copytree(self.made / "data", srv.data_dir, dirs_exist_ok=True)
            db_file = srv.data_dir / "records.db"
            zero_page(db_file, pick(sorted(pages_of(db_file, table, kind))))

        srv = LiveServer(before_start=damage)
        self.addCleanup(srv.close)
        return srv

    def test_the_rows_still_readable_are_carried_and_the_loss_is_told(self):
        # (label, table, page kind, which page, what is lost)
        rows = [
            ("a middle page of the outputs", "outputs", "leaf", lambda p: p[len(p) // 2], "output records"),
            ("the one page of the editor projects", "editor_projects", "leaf", lambda p: p[0], "editor projects"),
        ]
        for label, table, kind, pick, lost in rows:
            with self.subTest(label):
                srv = self.start_damaged(table, kind, pick)
                self.assertEqual(len(list(srv.data_dir.glob("records.db.damaged-*[0-9]"))), 1, "the damaged file kept")
                listed = srv.get("/api/outputs").json()["outputs"]
                self.assertEqual(len(listed), OUTPUTS, "every output on disk is listed")
                with_record = [o for o in listed if o["prompt"] == f"prompt {int(o['filename'][4:8])}"]
                voices = srv.get("/api/harnoval/voice/speakers").json()["saved_voices"]
                self.assertEqual([v["id"] for v in voices], [self.voice])
                projects = [p["id"] for p in srv.get("/api/fiskarel/projects").json()["projects"]]
                if table == "outputs":
                    self.assertGreater(len(with_record), OUTPUTS * 3 // 4, "the rows around the page are kept")
                    self.assertLess(len(with_record), OUTPUTS, "the zeroed page's rows are gone")
                    self.assertEqual(projects, [self.project])
                else:
                    self.assertEqual(len(with_record), OUTPUTS)
                    self.assertEqual(projects, [])
                notice = srv.get("/api/app-status").json()["records_lost"]
                self.assertIn("Some records could not be read", notice)
                logged = "\n".join(srv.app.logged)
                self.assertIn("the records database is damaged", logged)
                self.assertRegex(logged, f"records carried over: {lost}: \\d+ carried over, lost: ")
                # The new database is whole, and takes writes.
                self.assertEqual(srv.post("/api/fiskarel/projects", {"name": "New", "data": None}).status, 200)
                with records_db(srv.data_dir) as db:
                    self.assertEqual(db.execute("PRAGMA quick_check").fetchall(), [("ok",)])

    def test_a_whole_database_says_nothing(self):
        srv = LiveServer(before_start=lambda s: shutil.copytree(self.made / "data", s.data_dir, dirs_exist_ok=True))
        self.addCleanup(srv.close)
        self.assertIsNone(srv.get("/api/app-status").json()["records_lost"])
        self.assertEqual(list(srv.data_dir.glob("records.db.damaged-*[0-9]")), [])


class DamageWhileRunningTest(unittest.TestCase):
    def test_a_page_damaged_while_running_fails_only_what_reads_it(self):
        srv = LiveServer()
        self.addCleanup(srv.close)
        document = {"tracks": [], "clips": [], "assets": [], "notes": "x" * 60_000}  # over many pages
        big = srv.post("/api/fiskarel/projects", {"name": "Big", "data": document}).json()["id"]
        small = srv.post("/api/fiskarel/projects", {"name": "Small", "data": None}).json()["id"]
        db_file = checkpointed(srv.data_dir)
        overflow = pages_of(db_file, "editor_projects", "overflow")
        zero_page(db_file, sorted(overflow)[len(overflow) // 2])
        answer = srv.get(f"/api/fiskarel/projects/{big}")
        self.assertEqual(answer.status, 500)
        self.assertIn("The records database is damaged", answer.json()["detail"])
        self.assertEqual(srv.get(f"/api/fiskarel/projects/{small}").status, 200)
        self.assertEqual(srv.get("/api/settings").status, 200)
        self.assertEqual(srv.post("/api/fiskarel/projects", {"name": "After", "data": None}).status, 200)


HOLD_LOCK = """
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
print("locked", flush=True)
sys.stdin.read()  # until the test is done
"""


class WriteLockHeldTest(unittest.TestCase):
    def test_a_save_answers_503_naming_the_database_within_seconds(self):
        srv = LiveServer()
        self.addCleanup(srv.close)
        holder = subprocess.Popen(
            [sys.executable, "-c", HOLD_LOCK, str(srv.data_dir / "records.db")],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
        )
        self.addCleanup(holder.wait, DEADLINE)
        self.addCleanup(holder.stdin.close)
        self.addCleanup(holder.stdout.close)
        self.assertEqual(holder.stdout.readline(), b"locked\n")
        started = time.monotonic()
        answer = srv.post("/api/harnoval/voice/save", {"name": "Deep", "type": "design", "voice_description": "low"})
        took = time.monotonic() - started
        self.assertEqual(answer.status, 503)
        self.assertIn("records database is locked by another program", answer.json()["detail"])
        self.assertLess(took, 15, "answered within seconds, not after a long wait")
        self.assertEqual(srv.get("/api/harnoval/voice/speakers").status, 200, "reads go on meanwhile")
        holder.stdin.close()
        holder.wait(DEADLINE)
        saved = srv.post("/api/harnoval/voice/save", {"name": "Deep", "type": "design", "voice_description": "low"})
        self.assertEqual(saved.status, 200, "saves work again once the lock is let go")


if __name__ == "__main__":
    unittest.main()
