"""The character library's read side: the list the composers show and its pictures."""
import json
import shutil
import tempfile
import unittest
from pathlib import Path

from pelmar.media.picture import picture_png
from pelmar.tests.support import LiveServer


class CharacterLibraryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        root = Path(tempfile.mkdtemp(prefix="pelmar-chars-"))
        folder = root / "data" / "characters"
        (folder / "refs").mkdir(parents=True)
        (folder / "refs" / "mira_closeup.png").write_bytes(picture_png("mira", 1, 32, 32))
        (folder / "characters.json").write_text(
            json.dumps(
                {
                    "c1": {
                        "character_id": "c1",
                        "name": "Mira",
                        "tags": ["hero", 7],
                        "handle": "mira",
                        "references": [
                            {"type": "closeup", "url": "/api/orbek/characters/refs/mira_closeup.png", "shot_number": 4},
                            {"type": 3},
                        ],
                    },
                    "c2": {"character_id": "c2", "name": "Red Fox"},
                    "broken": "not a record",
                    "nameless": {"character_id": "c3"},
                }
            )
        )
        cls.srv = LiveServer(data_dir=root / "data")
        cls.extra_root = root

    @classmethod
    def tearDownClass(cls):
        cls.srv.close()
        shutil.rmtree(cls.extra_root, ignore_errors=True)

    def test_list_fills_defaults_and_skips_damaged_records(self):
        answer = self.srv.get("/api/orbek/characters")
        self.assertEqual(answer.status, 200)
        chars = {c["character_id"]: c for c in answer.json()["characters"]}
        self.assertEqual(sorted(chars), ["c1", "c2"])
        self.assertEqual(chars["c1"]["tags"], ["hero"])
        self.assertEqual([r["type"] for r in chars["c1"]["references"]], ["closeup"])
        self.assertEqual(
            chars["c2"],
            {**chars["c2"], "handle": "", "tags": [], "references": [], "style": "realistic", "description": ""},
        )

    def test_reference_pictures_are_served_and_confined(self):
        ok = self.srv.get("/api/orbek/characters/refs/mira_closeup.png")
        self.assertEqual((ok.status, ok.headers["content-type"]), (200, "image/png"))
        self.assertTrue(ok.body.startswith(b"\x89PNG"))
        for name, status in [
            ("missing.png", 404),
            ("..%2Fcharacters.json", 400),
            ("characters.json", 404),
            ("%2Fetc%2Fpasswd", 400),
        ]:
            with self.subTest(name=name):
                self.assertEqual(self.srv.get(f"/api/orbek/characters/refs/{name}").status, status)


if __name__ == "__main__":
    unittest.main()
