"""A picture saved as a character draft: the record, its reference picture, and what is refused."""
import base64
import unittest

from pelmar.media.picture import picture_png
from pelmar.tests.support import LiveServerCase

PNG = base64.b64encode(picture_png("draft", 3, 24, 24)).decode()


class CharacterDraftTest(LiveServerCase):
    def save(self, body):
        return self.srv.post("/api/orbek/characters/from-image", body)

    def test_draft_is_listed_with_its_picture_at_the_chosen_angle(self):
        answer = self.save({"image": PNG, "shot_number": 5})
        self.assertEqual(answer.status, 200)
        draft = answer.json()
        self.assertEqual(draft["name"], "New character")
        self.assertEqual([(r["type"], r["shot_number"]) for r in draft["references"]], [("closeup", 4)])
        listed = {c["character_id"]: c for c in self.srv.get("/api/orbek/characters").json()["characters"]}
        self.assertEqual(listed[draft["character_id"]]["references"], draft["references"])
        picture = self.srv.get(draft["references"][0]["url"])
        self.assertEqual((picture.status, picture.body), (200, base64.b64decode(PNG)))

    def test_each_angle_number_becomes_the_librarys_reference_of_that_angle(self):
        """The canvas numbers Front 1, Three-Quarter 2, Back 3, Profile 4, Close-up 5; the
        library's set numbers front 1, back 2, profile 3, closeup 4 and keeps that."""
        for sent, kept in (
            (1, ("front", 1)),
            (2, ("three_quarter", 5)),
            (3, ("back", 2)),
            (4, ("profile", 3)),
            (5, ("closeup", 4)),
        ):
            with self.subTest(sent):
                ref = self.save({"image": PNG, "shot_number": sent}).json()["references"][0]
                self.assertEqual((ref["type"], ref["shot_number"]), kept)

    def test_a_data_url_and_a_name_are_taken_as_given(self):
        answer = self.save({"image": "data:image/png;base64," + PNG, "shot_number": 1, "name": "  Mira "})
        self.assertEqual(answer.status, 200)
        self.assertEqual((answer.json()["name"], answer.json()["references"][0]["type"]), ("Mira", "front"))

    def test_refused_inputs(self):
        rows = [
            ("no picture", {"shot_number": 1}),
            ("text that is not a picture", {"image": base64.b64encode(b"hello").decode(), "shot_number": 1}),
            ("no angle", {"image": PNG}),
            ("angle below the range", {"image": PNG, "shot_number": 0}),
            ("angle above the range", {"image": PNG, "shot_number": 6}),
            ("angle that is not a number", {"image": PNG, "shot_number": "front"}),
            ("a name that is not text", {"image": PNG, "shot_number": 1, "name": ["x"]}),
        ]
        before = len(self.srv.get("/api/orbek/characters").json()["characters"])
        for label, body in rows:
            with self.subTest(label):
                self.assertEqual(self.save(body).status, 400)
        self.assertEqual(len(self.srv.get("/api/orbek/characters").json()["characters"]), before)


if __name__ == "__main__":
    unittest.main()
