"""One record by key (rename, patch, delete), through the record helper and the handlers
that use it, called without HTTP over a small collection in the records database."""
import tempfile
import unittest
from pathlib import Path
from types import SimpleNamespace

from pelmar.errors import HttpError
from pelmar.routes import civitai
from pelmar.store.database import Database
from pelmar.store.records import Collection
from pelmar.store.style_previews import StylePreviews
from pelmar.web.router import Request

STYLES = {
    "custom_ink": {"key": "custom_ink", "name": "Ink", "strength": 1.0, "civitai_id": 7},
    "custom_rust": {"key": "custom_rust", "name": "Rust", "strength": 0.5, "civitai_id": 8},
}


def request(method, key, body=None):
    return Request(method, f"/api/civitai/installed/{key}", {}, {}, params={"key": key}, body=body or {})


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
