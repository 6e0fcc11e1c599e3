"""The records database's writer (waiting writes committed together, each undone alone when
it fails, readers never waiting on it), and one record by key (rename, patch, delete) through
the record helper and the handlers that use it, called without HTTP over a small collection."""
import json
import sqlite3
import tempfile
import threading
import time
import unittest
from pathlib import Path
from types import SimpleNamespace

from pelmar.errors import HttpError
from pelmar.routes import civitai
from pelmar.store.database import Database
from pelmar.store.editor_projects import EditorProjects
from pelmar.store.files import DiskFull
from pelmar.store.storyboard import Projects, insert_shot, new_project, new_shot
from pelmar.store.records import Collection
from pelmar.store.style_previews import StylePreviews
from pelmar.web.router import Request

STYLES = {
    "custom_ink": {"key": "custom_ink", "name": "Ink", "strength": 1.0, "civitai_id": 7},
    "custom_rust": {"key": "custom_rust", "name": "Rust", "strength": 0.5, "civitai_id": 8},
}


def request(method, key, body=None):
    return Request(method, f"/api/civitai/installed/{key}", {}, {}, params={"key": key}, body=body or {})


def insert(key):
    def step(conn):
        conn.execute("INSERT INTO entries (collection, key, body) VALUES ('t', ?, '{}')", (key,))
        return key

    return step


def insert_then_fail(key, error):
    def step(conn):
        insert(key)(conn)
        raise error

    return step


class WriterTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.db = Database(Path(tmp.name), lambda level, text: None)
        self.addCleanup(self.db.close)
        self.release = threading.Event()
        self.addCleanup(self.release.set)

    def hold_the_writer(self):
        """A write whose step waits until `release` is set: what is handed meanwhile waits."""
        started = threading.Event()

        def step(conn):
            started.set()
            self.release.wait(30)

        held = self.db.submit("the held write", step)
        self.assertTrue(started.wait(30))
        return held

    def keys(self):
        return [k for (k,) in self.db.rows("SELECT key FROM entries WHERE collection = 't' ORDER BY rowid")]

    def test_waiting_writes_commit_together_and_one_that_fails_is_undone_alone(self):
        held = self.hold_the_writer()
        commits = []

        def committed(key):  # runs in the writer after the commit: what a reader then finds
            commits.append((key, self.keys()))

        writes = [
            self.db.submit("a", insert("a"), then=committed),
            self.db.submit("b", insert_then_fail("b", HttpError(409, "refused")), then=committed),
            self.db.submit("c", insert("c"), then=committed),
            self.db.submit("d", insert_then_fail("d", sqlite3.OperationalError("database or disk is full"))),
        ]
        self.assertEqual(self.keys(), [], "nothing is committed while the writer is held")
        self.release.set()
        held.wait()
        self.assertEqual(writes[0].wait(), "a")
        with self.assertRaises(HttpError) as refused:
            writes[1].wait()
        self.assertEqual((refused.exception.status, refused.exception.detail), (409, "refused"))
        self.assertEqual(writes[2].wait(), "c")
        with self.assertRaises(DiskFull) as full:
            writes[3].wait()
        self.assertEqual(full.exception.detail, "The disk is full: d could not be saved")
        self.assertEqual(self.keys(), ["a", "c"], "each failing write is undone, and only it")
        self.assertEqual(
            commits,
            [("a", ["a", "c"]), ("c", ["a", "c"])],
            "a and c in one commit; then each one's follow-up, in order",
        )

    def test_a_change_made_on_one_that_failed_fails_too(self):
        held = self.hold_the_writer()
        first = self.db.submit("the first", insert_then_fail("x", sqlite3.OperationalError("database or disk is full")))
        on_it = self.db.submit("the second", insert("y"), after=first)
        beside = self.db.submit("another", insert("z"))
        self.release.set()
        held.wait()
        for write in (first, on_it):
            with self.assertRaises(DiskFull):
                write.wait()
        self.assertEqual(beside.wait(), "z")
        self.assertEqual(self.keys(), ["z"])

    def test_readers_never_wait_for_the_writer(self):
        self.db.write("kept", insert("kept"))
        styles = Collection(self.db, "installed styles", lambda level, text: None)
        styles.put("custom_ink", STYLES["custom_ink"])
        self.hold_the_writer()
        putting = threading.Thread(target=styles.put, args=("custom_rust", STYLES["custom_rust"]))
        putting.start()
        started = time.monotonic()
        self.assertEqual(self.keys(), ["kept"], "the committed rows, read beside the open write")
        self.assertEqual([k for k, _ in styles.items()], ["custom_ink"], "the committed records")
        self.assertIsNotNone(styles.get("custom_ink"))
        self.assertLess(time.monotonic() - started, 5)
        self.release.set()
        putting.join(30)
        self.assertEqual([k for k, _ in styles.items()], ["custom_ink", "custom_rust"], "then the new one")

    def test_changes_of_one_record_made_at_once_all_land(self):
        """Changes of one record from many threads: each is made on the one before it (handed,
        committed or not), so none is lost, in memory or in the database."""

        def log(level, text):
            pass

        projects = Projects(self.db, log)
        project = new_project("Busy", "", "manual", "")
        projects.add(project)
        characters = Collection(self.db, "characters", log)
        characters.put("char_1", {"character_id": "char_1", "tags": []})
        threads, each = 8, 10

        def work(n):
            for k in range(each):
                shot = new_shot(f"shot {n}.{k}")
                projects.change(project["id"], lambda p: insert_shot(p, len(p["shots"]), shot))
                characters.change("char_1", lambda r: r["tags"].append(f"{n}.{k}"))

        workers = [threading.Thread(target=work, args=(n,)) for n in range(threads)]
        for worker in workers:
            worker.start()
        for worker in workers:
            worker.join(60)
        made = sorted(f"{n}.{k}" for n in range(threads) for k in range(each))
        for label, found in (("in memory", projects), ("from the database", Projects(self.db, log))):
            with self.subTest(label):
                shots = found.get(project["id"])["shots"]
                self.assertEqual(sorted(s["image_prompt"][5:] for s in shots), made)
                self.assertEqual([s["shot_number"] for s in shots], list(range(1, len(made) + 1)))
                listed = json.loads(found.listing_json())["projects"]
                self.assertEqual([(p["id"], p["shot_count"]) for p in listed], [(project["id"], len(made))])
        self.assertEqual(sorted(characters.get("char_1")["tags"]), made)
        again = Collection(self.db, "characters", log)
        self.assertEqual(sorted(again.get("char_1")["tags"]), made)

    def test_a_project_read_beside_its_changes_is_never_older_than_the_last_one_made(self):
        """The answer of a project is kept between its changes; readers busy beside a run of
        changes never leave one in place that a change made stale, nor one of a project gone."""
        log = lambda level, text: None  # noqa: E731
        editor, boards = EditorProjects(self.db, log), Projects(self.db, log)
        cut = editor.create("Cut", {"clips": []})["id"]
        board = new_project("Board", "", "manual", "")
        boards.add(board)
        rows = [
            ("editor", lambda: editor.get_json(cut), lambda n: editor.update(cut, f"Cut {n}", None), editor.delete),
            (
                "storyboard",
                lambda: boards.public_json(board["id"]),
                lambda n: boards.change(board["id"], lambda p: p.update(name=f"Cut {n}")),
                boards.delete,
            ),
        ]
        for label, read, rename, delete in rows:
            with self.subTest(label):
                done = threading.Event()

                def keep_reading():
                    while not done.is_set():
                        read()

                readers = [threading.Thread(target=keep_reading) for _ in range(4)]
                for reader in readers:
                    reader.start()
                try:
                    for n in range(100):
                        rename(n)
                        self.assertEqual(json.loads(read())["name"], f"Cut {n}")
                finally:
                    done.set()
                    for reader in readers:
                        reader.join(30)
                delete(cut if label == "editor" else board["id"])
                with self.assertRaises(HttpError) as gone:
                    read()
                self.assertEqual(gone.exception.status, 404)

    def test_a_write_after_close_is_refused(self):
        self.db.close()
        with self.assertRaises(sqlite3.ProgrammingError):
            self.db.write("late", insert("late"))


class RecordResourceTest(unittest.TestCase):
    def setUp(self):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        self.root = Path(tmp.name)
        self.logged = []
        self.styles = self.reopen()
        for key, record in STYLES.items():
            self.styles.put(key, record)

    def reopen(self):
        db = Database(self.root, lambda level, text: self.logged.append(text))
        self.addCleanup(db.close)
        return Collection(db, "installed styles", lambda level, text: self.logged.append(text))

    def app(self):
        areas = {}
        return SimpleNamespace(
            installed_styles=self.styles,
            style_previews=StylePreviews(self.root),
            area_state=lambda area, make: areas.setdefault(area, make()),
            log=lambda level, text: None,
        )

    def test_changes_keep_the_other_fields_and_reach_the_disk(self):
        app = self.app()
        civitai.rename(app, request("PATCH", "custom_ink", {"name": "  Ink wash "}))
        civitai.strength(app, request("PATCH", "custom_ink", {"strength": 2.5}))
        civitai.remove(app, request("DELETE", "custom_rust"))
        self.assertEqual(
            self.reopen().items(),
            [("custom_ink", {"key": "custom_ink", "name": "Ink wash", "strength": 2.5, "civitai_id": 7})],
        )

    def test_refusals(self):
        app = self.app()
        cases = [
            ("malformed key", civitai.rename, "custom_../x", {"name": "a"}, 400, "Invalid style key"),
            ("malformed key before missing", civitai.remove, "Custom_NONE", None, 400, "Invalid style key"),
            ("unknown key", civitai.remove, "custom_none", None, 404, "No such installed style"),
            ("unknown key before the body", civitai.strength, "custom_none", {}, 404, "No such installed style"),
            ("no new value", civitai.strength, "custom_ink", {}, 400, "strength is required"),
            ("empty name", civitai.rename, "custom_ink", {"name": " "}, 400, "name is required"),
        ]
        for what, handler, key, body, status, detail in cases:
            with self.subTest(what):
                with self.assertRaises(HttpError) as caught:
                    handler(app, request("PATCH", key, body))
                self.assertEqual((caught.exception.status, caught.exception.detail), (status, detail))
        self.assertEqual(self.reopen().items(), list(STYLES.items()), "a refused request changes nothing")


if __name__ == "__main__":
    unittest.main()
