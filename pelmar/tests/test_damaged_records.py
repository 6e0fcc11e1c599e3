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
from pelmar.store.damaged_file import fold_log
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

    def test_what_the_log_had_committed_is_carried_and_kept_in_the_one_file(self):
        def damage(srv):
            shutil.copytree(self.made / "data", srv.data_dir, dirs_exist_ok=True)
            db_file = srv.data_dir / "records.db"
            before = db_file.read_bytes()
            with records_db(srv.data_dir) as db:  # a change left in the log, as a kill leaves it
                db.execute("PRAGMA wal_autocheckpoint = 0")
                db.execute(
                    "INSERT INTO editor_projects (id, name, created_at, updated_at) "
                    "VALUES ('logged', 'Logged', 'a', 'b')"
                )
                log = db_file.with_name("records.db-wal").read_bytes()
            db_file.write_bytes(before)
            db_file.with_name("records.db-wal").write_bytes(log)
            zero_page(db_file, sorted(pages_of(db_file, "outputs", "leaf"))[1])

        srv = LiveServer(before_start=damage)
        self.addCleanup(srv.close)
        projects = {p["id"] for p in srv.get("/api/fiskarel/projects").json()["projects"]}
        self.assertEqual(projects, {self.project, "logged"})
        kept = list(srv.data_dir.glob("records.db.damaged-*"))
        self.assertEqual(len(kept), 1, kept)
        look = Path(tempfile.mkdtemp(prefix="pelmar-kept-"))
        self.addCleanup(shutil.rmtree, look, True)
        shutil.copy(kept[0], look / "records.db")
        with records_db(look) as db:
            self.assertEqual(
                db.execute("SELECT name FROM editor_projects WHERE id = 'logged'").fetchall(), [("Logged",)]
            )

    def test_a_whole_database_says_nothing(self):
        srv = LiveServer(before_start=lambda s: shutil.copytree(self.made / "data", s.data_dir, dirs_exist_ok=True))
        self.addCleanup(srv.close)
        self.assertIsNone(srv.get("/api/app-status").json()["records_lost"])
        self.assertEqual(list(srv.data_dir.glob("records.db.damaged-*[0-9]")), [])


PROJECTS, CHARACTERS = 300, 40


def readable_by_rowid(db_file: Path, table: str, where: str = "1") -> int:
    """How many rows of `table` SQLite reads one rowid at a time (every row a whole page holds,
    past any page that fails)."""
    with sqlite3.connect(str(db_file)) as db:
        count = 0
        for rowid in range(1, 2000):
            try:
                count += bool(db.execute(f"SELECT 1 FROM {table} WHERE rowid = ? AND {where}", (rowid,)).fetchone())
            except sqlite3.DatabaseError:
                pass
        return count


class CutShortDatabaseTest(unittest.TestCase):
    """A records database cut to half its size (a bad copy, a disk that filled during one):
    its header still counts the pages it had."""

    @classmethod
    def setUpClass(cls):
        cls.made = Path(tempfile.mkdtemp(prefix="pelmar-cut-"))
        srv = LiveServer(data_dir=cls.made / "data")
        try:
            for i in range(PROJECTS):
                srv.post("/api/orbek/projects", {"name": f"Project {i}", "concept": f"concept {i} " * 30})
                if i % (PROJECTS // CHARACTERS) == 0 and i // (PROJECTS // CHARACTERS) < CHARACTERS:
                    srv.post("/api/orbek/characters", {"name": f"Person {i}", "description": "tall " * 60})
        finally:
            srv.close()
        whole = checkpointed(cls.made / "data").read_bytes()
        cls.cut = whole[: len(whole) // 2]
        # What the whole pages hold: a copy whose header counts the pages there are.
        patched = cls.made / "patched.db"
        patched.write_bytes(cls.cut[:28] + (len(cls.cut) // PAGE).to_bytes(4, "big") + cls.cut[32:])
        cls.held_projects = readable_by_rowid(patched, "storyboard_projects")
        cls.held_characters = readable_by_rowid(patched, "entries", "collection = 'characters'")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.made, ignore_errors=True)

    def start(self, data_from=None):
        def place(srv):
            if data_from is None:
                (srv.data_dir / "records.db").write_bytes(self.cut)
            else:
                shutil.copytree(data_from, srv.data_dir, dirs_exist_ok=True)

        srv = LiveServer(before_start=place)
        self.addCleanup(srv.close)
        return srv

    def test_the_rows_of_the_whole_pages_come_back(self):
        self.assertGreater(self.held_projects, PROJECTS // 3, "the fixture keeps rows in its first half")
        self.assertGreater(self.held_characters, 0, "the fixture keeps characters in its first half")
        srv = self.start()
        projects = srv.get("/api/orbek/projects").json()["projects"]
        characters = srv.get("/api/orbek/characters").json()["characters"]
        self.assertGreaterEqual(len(projects), self.held_projects)
        self.assertLess(len(projects), PROJECTS)
        self.assertGreaterEqual(len(characters), self.held_characters)
        self.assertTrue(all(p["name"].startswith("Project ") for p in projects))
        logged = "\n".join(srv.app.logged)
        self.assertRegex(logged, f"storyboard projects: {len(projects)} carried over, lost: ")

    def test_the_damaged_copy_is_kept_whole_with_nothing_beside_it(self):
        srv = self.start()
        beside = sorted(p.name for p in srv.data_dir.glob("records.db.damaged-*"))
        self.assertEqual(len(beside), 1, beside)
        self.assertRegex(beside[0], r"^records\.db\.damaged-\d+$")
        self.assertEqual((srv.data_dir / beside[0]).read_bytes(), self.cut)

    def test_the_notice_stays_across_restarts_until_the_page_has_shown_it(self):
        srv = self.start()
        notice = srv.get("/api/app-status").json()["records_lost"]
        self.assertIn("Some records could not be read", notice)
        srv.app.close()
        again = self.start(data_from=srv.data_dir)
        self.assertEqual(again.get("/api/app-status").json()["records_lost"], notice, "not yet shown: said again")
        self.assertEqual(again.post("/api/app-status/records-lost/shown").status, 200)
        self.assertIsNone(again.get("/api/app-status").json()["records_lost"])
        again.app.close()
        third = self.start(data_from=again.data_dir)
        self.assertIsNone(third.get("/api/app-status").json()["records_lost"], "shown: not said at a later start")
        self.assertEqual(len(list(third.data_dir.glob("records.db.damaged-*"))), 1, "no new damage found")


class FoldedLogTest(unittest.TestCase):
    def test_only_what_the_log_had_committed_whole_is_folded_in(self):
        folder = Path(tempfile.mkdtemp(prefix="pelmar-fold-"))
        self.addCleanup(shutil.rmtree, folder, True)
        db_file = folder / "records.db"
        with sqlite3.connect(str(db_file), isolation_level=None) as db:
            db.execute("PRAGMA journal_mode = WAL")
            db.execute("CREATE TABLE t (v TEXT)")
            db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
            db.execute("PRAGMA wal_autocheckpoint = 0")
            main = db_file.read_bytes()
            db.execute("INSERT INTO t VALUES ('first')")
            after_first = len(db_file.with_name("records.db-wal").read_bytes())
            db.execute("INSERT INTO t VALUES ('second')")
            log = db_file.with_name("records.db-wal").read_bytes()
        # (label, the log as it was left, the rows it holds)
        rows = [
            ("two commits", log, ["first", "second"]),
            ("the second cut short", log[: len(log) - 100], ["first"]),
            ("the second's frames damaged", log[:after_first] + bytes(len(log) - after_first), ["first"]),
            ("no log header", log[:20], []),
        ]
        for label, left, held in rows:
            with self.subTest(label):
                kept = folder / "kept"
                kept.mkdir(exist_ok=True)
                (kept / "records.db").write_bytes(fold_log(main, left))
                with records_db(kept) as db:
                    self.assertEqual([v for (v,) in db.execute("SELECT v FROM t ORDER BY rowid")], held)
                shutil.rmtree(kept)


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
