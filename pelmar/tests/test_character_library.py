"""The character library's writes: records, reference sets by phase and angle, edits,
descriptions, a character from a photo, and what is refused."""
import base64
import unittest

from pelmar.media.picture import picture_png
from pelmar.tests.support import LiveServer, wait_for

ORBEK = "/api/orbek/characters"
PNG = base64.b64encode(picture_png("photo", 5, 30, 40)).decode()
ALL = ["front", "back", "profile", "closeup", "three_quarter"]


class CharacterLibraryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.srv = LiveServer()
        cls.events = cls.srv.events()

    @classmethod
    def tearDownClass(cls):
        cls.events.close()
        cls.srv.close()

    def call(self, method, path, body=None, status=200):
        answer = self.srv.request(method, ORBEK + path, body=body)
        self.assertEqual(answer.status, status, answer.body[:300])
        return answer.json()

    def create(self, **fields):
        return self.call("POST", "", {"name": "Night Owl", "description": "a tall woman in a grey coat", **fields})

    def refs(self, character):
        return [(r["type"], r["shot_number"]) for r in character["references"]]

    def ref_files(self):
        return sorted(p.name for p in (self.srv.data_dir / "characters" / "refs").glob("*"))

    def test_records_are_created_edited_and_deleted(self):
        made = self.create(tags=["villain", " villain", ""], handle="Night-Owl!", guided_choices={"gender": "Female"})
        cid = made["character_id"]
        self.assertEqual(
            (made["handle"], made["tags"], made["style"], made["references"], made["validation_passed"]),
            ("nightowl", ["villain"], "realistic", [], 0),
        )
        for body, field, value in (
            ({"name": " Owl "}, "name", "Owl"),
            ({"tags": ["a", "b"]}, "tags", ["a", "b"]),
            ({"description": "short"}, "description", "short"),
        ):
            with self.subTest(field):
                self.assertEqual(self.call("PUT", f"/{cid}", body)[field], value)
        listed = {c["character_id"]: c for c in self.call("GET", "")["characters"]}
        self.assertEqual(
            (listed[cid]["name"], listed[cid]["tags"], listed[cid]["description"]), ("Owl", ["a", "b"], "short")
        )
        self.call("POST", f"/{cid}/generate-refs?phase=front")
        self.assertTrue(self.ref_files())
        before = set(self.ref_files())
        self.call("DELETE", f"/{cid}")
        self.assertNotIn(cid, {c["character_id"] for c in self.call("GET", "")["characters"]})
        self.assertLess(set(self.ref_files()), before, "its pictures go with it")
        self.call("DELETE", f"/{cid}", status=404)

    def test_refused_records(self):
        cid = self.create()["character_id"]
        rows = [
            ("POST", "", {"description": "no name"}, 400),
            ("POST", "", {"name": "  "}, 400),
            ("POST", "", {"name": "x", "tags": "villain"}, 400),
            ("POST", "", {"name": "x", "guided_choices": ["Female"]}, 400),
            ("PUT", f"/{cid}", {"handle": "sneaky"}, 400),
            ("PUT", f"/{cid}", {"name": ""}, 400),
            ("PUT", "/char_unknown", {"name": "x"}, 404),
        ]
        for method, path, body, status in rows:
            with self.subTest(f"{method} {body}"):
                self.call(method, path, body, status=status)

    def test_each_phase_makes_its_angles_and_announces_each(self):
        # (label, phases in turn, references afterwards, consistency checked)
        rows = [
            ("whole set", ["?phase=all", ""], ALL, 1),
            ("front only", ["?phase=front"], ["front"], 0),
            ("front then angles", ["?phase=front", "?phase=angles"], ALL, 1),
            ("angles from an anchor of front", ["?phase=front", "?phase=angles&anchor_type=front"], ALL, 1),
        ]
        for label, phases, types, validated in rows:
            with self.subTest(label):
                cid = self.create()["character_id"]
                for phase in phases:
                    answer = self.call("POST", f"/{cid}/generate-refs{phase}")
                self.assertEqual(sorted(r["type"] for r in answer["references"]), sorted(types))
                self.assertEqual(
                    {t: n for t, n in self.refs(answer)}, {t: n for t, n in zip(ALL, range(1, 6)) if t in types}
                )
                self.assertEqual(answer["validation_passed"], validated)
                # Events travel on their own connection and may come after the answer.
                wait_for(
                    lambda: {
                        e["data"]["ref"]["type"]
                        for e in self.events.of_type("character_ref_added")
                        if e["data"]["character_id"] == cid
                    }
                    == set(types),
                    what="every angle announced",
                )
                for ref in answer["references"]:
                    self.assertEqual(self.srv.get(ref["url"]).body[:4], b"\x89PNG")

    def test_angles_need_their_anchor_and_phases_are_known(self):
        cid = self.create()["character_id"]
        for query, status in (
            ("?phase=angles", 409),
            ("?phase=angles&anchor_type=back", 409),
            ("?phase=angles&anchor_type=../x", 400),
            ("?phase=most", 400),
        ):
            with self.subTest(query):
                self.call("POST", f"/{cid}/generate-refs{query}", status=status)
        self.assertEqual(self.call("GET", "")["characters"][-1]["references"], [])

    def test_one_angle_made_again_edited_and_carried_to_others(self):
        cid = self.create()["character_id"]
        first = self.call("POST", f"/{cid}/generate-refs")
        urls = {r["type"]: r["url"] for r in first["references"]}
        again = self.call("POST", f"/{cid}/refs/2/regenerate")
        changed = {r["type"] for r in again["references"] if urls[r["type"]] != r["url"]}
        self.assertEqual(changed, {"back"})
        self.assertEqual(self.srv.get(urls["back"]).status, 404, "the replaced picture is gone")
        edited = self.call("POST", f"/{cid}/refs/1/edit", {"instruction": "add a hat", "seed": 42})
        self.assertEqual(self.refs(edited), self.refs(first), "same angles, same numbers, same order")
        spread = self.call(
            "POST",
            f"/{cid}/propagate-edit",
            {"instruction": "add a hat", "source_shot": 1, "target_shots": [3, 4, 1], "seed": 42},
        )["character"]
        before = {r["type"]: r["url"] for r in edited["references"]}
        self.assertEqual(
            {r["type"] for r in spread["references"] if before[r["type"]] != r["url"]}, {"profile", "closeup"}
        )
        rows = [
            ("/refs/9/regenerate", None, 404),
            ("/refs/x/regenerate", None, 400),
            ("/refs/1/edit", {"instruction": " "}, 400),
            ("/propagate-edit", {"instruction": "hat", "source_shot": 1, "target_shots": [7]}, 400),
            ("/propagate-edit", {"instruction": "hat", "source_shot": 9, "target_shots": [2]}, 404),
        ]
        for path, body, status in rows:
            with self.subTest(path):
                answer = self.srv.request("POST", f"{ORBEK}/{cid}{path}", body=body)
                self.assertEqual(answer.status, status, answer.body)
        bare = self.create()["character_id"]
        self.call("POST", f"/{bare}/refs/1/edit", {"instruction": "hat"}, status=404)

    def test_a_photo_becomes_a_character_with_a_description(self):
        made = self.call(
            "POST",
            "/from-upload",
            {"image": "data:image/png;base64," + PNG, "name": "Mira", "angle_type": "back", "style": "anime"},
        )
        cid = made["character_id"]
        self.assertIn("Mira", made["description"])
        listed = {c["character_id"]: c for c in self.call("GET", "")["characters"]}[cid]
        self.assertEqual(
            (self.refs(listed), listed["style"], listed["description"]), ([("back", 2)], "anime", made["description"])
        )
        self.assertEqual(self.srv.get(listed["references"][0]["url"]).body, base64.b64decode(PNG))
        self.assertTrue(self.call("POST", f"/{cid}/redescribe", {"angle_type": "back"})["description"])
        self.call("POST", f"/{cid}/redescribe", {"angle_type": "front"}, status=404)
        angles = self.call("POST", f"/{cid}/generate-refs?phase=angles&anchor_type=back")
        self.assertEqual(sorted(r["type"] for r in angles["references"]), sorted(ALL))
        self.assertEqual(
            [r["url"] for r in angles["references"] if r["type"] == "back"],
            [listed["references"][0]["url"]],
            "the photo stays the anchor",
        )

    def test_photos_are_checked_before_anything_is_kept(self):
        before = (len(self.call("GET", "")["characters"]), self.ref_files())
        huge = "A" * (40 * 1024 * 1024 + 4)
        rows = [
            ("no picture", {"name": "x", "angle_type": "front"}, 400),
            ("text, not a picture", {"image": base64.b64encode(b"hello there").decode(), "angle_type": "front"}, 400),
            ("too large", {"image": huge, "angle_type": "front"}, 413),
            ("unknown angle", {"image": PNG, "angle_type": "../../front"}, 400),
        ]
        for label, body, status in rows:
            with self.subTest(label):
                self.call("POST", "/from-upload", body, status=status)
        self.call("POST", "/from-image", {"image": huge, "shot_number": 1}, status=413)
        self.assertEqual((len(self.call("GET", "")["characters"]), self.ref_files()), before)

    def test_reference_files_are_named_by_the_server(self):
        cid = self.create(name="../../etc/passwd")["character_id"]
        made = self.call("POST", f"/{cid}/generate-refs?phase=front")
        name = made["references"][0]["url"].rsplit("/", 1)[1]
        self.assertTrue(name.startswith("ref_") and "etc" not in name and cid not in name)


if __name__ == "__main__":
    unittest.main()
