"""Sound: the lists the panel reads, music, voice and video-to-audio jobs ending in real sound,
and saved voices kept by id, across a restart too."""
import json
import shutil
import tempfile
import unittest
from pathlib import Path

from pelmar.tests.support import LiveJobsCase, make_tone, multipart, probe
from pelmar.tests.test_queue import collapsed
from pelmar.tests.test_restart import ServerProcess


def sound_file(path: Path, codec=("-c:a", "pcm_s16le"), seconds=1.0) -> bytes:
    return make_tone(path, 300, seconds, *codec).read_bytes()


class SoundTest(LiveJobsCase):
    def upload_reference(self, name="ref.wav", codec=("-c:a", "pcm_s16le"), transcript="hello there"):
        data = sound_file(self.srv.root / name, codec)
        answer = self.srv.upload("/api/harnoval/voice/upload-reference", name, data, fields={"transcript": transcript})
        self.assertEqual(answer.status, 200, answer.body)
        return answer.json()["path"]

    def save_voice(self, body):
        answer = self.srv.post("/api/harnoval/voice/save", body)
        self.assertEqual(answer.status, 200, answer.body)
        return answer.json()

    def saved(self):
        return self.srv.get("/api/harnoval/voice/speakers").json()["saved_voices"]

    def test_lists_hold_what_the_panel_reads_and_its_defaults(self):
        genres = self.srv.get("/api/harnoval/music/genres").json()["genres"]
        self.assertTrue(genres and all(isinstance(g["key"], str) and g["name"] for g in genres))
        languages = self.srv.get("/api/harnoval/music/languages").json()["languages"]
        self.assertIn("en", [lang["code"] for lang in languages], "the music form starts on English vocals")
        models = self.srv.get("/api/harnoval/models").json()
        self.assertEqual(set(models), {"ace_step_sft", "ace_step_base", "ace_step_lm", "hunyuan_foley", "qwen_tts"})
        self.assertTrue(all(isinstance(v, bool) for v in models.values()))
        voices = self.srv.get("/api/harnoval/voice/speakers").json()
        self.assertIn("Vivian", [s["id"] for s in voices["speakers"]], "the voice form's first choice is listed")
        codes = [lang["code"] for lang in voices["languages"]]
        self.assertEqual(codes[0], "Auto", "the voice form's first language is listed")
        self.assertTrue(all(lang["name"] for lang in voices["languages"]))
        for preset in voices["voice_presets"]:
            with self.subTest(preset["id"]):
                self.assertRegex(preset["country"], r"^[A-Z]{2}$", "a country code the page shows as a flag")
                self.assertIn(preset["language"], codes, "choosing the preset chooses a listed language")
                self.assertIn(preset["gender"], ("F", "M"))
                # The page sends the preset as a clone of its reference, in its language.
                done = self.run_job(
                    "/api/harnoval/voice/generate",
                    {
                        "text": "good evening",
                        "voice_mode": "clone",
                        "language": preset["language"],
                        "reference_audio_path": preset["reference_audio_path"],
                        "reference_transcript": "",
                    },
                )
                self.assertEqual(probe(self.output_path(done["audio_url"]))["audio"]["codec_name"], "pcm_s16le")

    def test_music_with_lyrics_is_a_wav_of_the_chosen_length_listed_with_its_lyrics(self):
        lyrics = "[Verse 1]\nSalt on the window, light on the sea\n[Chorus - High Energy]\nCarry me home"
        done = self.run_job(
            "/api/harnoval/music/generate",
            {
                "prompt": "indie folk, warm",
                "lyrics": lyrics,
                "genre": "folk",
                "duration": 10,
                "key": "Am",
                "time_signature": "3/4",
                "vocal_language": "en",
                "enhance_prompt": True,
                "instrumental": False,
                "seed": 12,
                "music_mode": "generate",
            },
        )
        self.assertEqual(
            collapsed(self.events.statuses(done["id"])), ["pending", "audio_loading", "audio_generating", "complete"]
        )
        found = probe(self.output_path(done["audio_url"]))
        self.assertEqual(found["audio"]["codec_name"], "pcm_s16le")
        self.assertAlmostEqual(found["duration"], 10.0, delta=0.1)
        listed = next(
            o
            for o in self.srv.get("/api/outputs").json()["outputs"]
            if o["filename"] == done["audio_url"].rsplit("/", 1)[1]
        )
        self.assertEqual((listed["type"], listed["mode"], listed["submode"]), ("audio", "harnoval", "music"))
        self.assertEqual((listed["lyrics"], listed["prompt"]), (lyrics, "indie folk, warm"))

    def test_every_kind_of_voice_speaks_and_a_voice_needs_what_its_mode_needs(self):
        preset = self.srv.get("/api/harnoval/voice/speakers").json()["voice_presets"][0]
        uploaded = self.upload_reference()
        # As a browser records it: Opus in WebM written live, with no length or index.
        recorded = self.upload_reference("mic_1.webm", ("-c:a", "libopus", "-live", "1"))
        self.assertTrue(recorded.endswith(".wav"), "a browser recording is kept as WAV")
        cloned = self.save_voice(
            {"name": "Mine", "type": "clone", "reference_audio_path": uploaded, "reference_transcript": "hello there"}
        )
        described = "a warm British male in his 50s"
        base = {"text": "The tide is turning.", "language": "Auto"}
        cases = [
            ("built-in speaker", {"voice_mode": "preset", "speaker": "Vivian", "instruct": "slowly"}),
            ("another built-in speaker", {"voice_mode": "preset", "speaker": "Dylan"}),
            (
                "voice preset",
                {
                    "voice_mode": "clone",
                    "language": preset["language"],
                    "reference_audio_path": preset["reference_audio_path"],
                    "reference_transcript": "",
                },
            ),
            (
                "saved clone",
                {
                    "voice_mode": "clone",
                    "reference_audio_path": cloned["reference_audio_path"],
                    "reference_transcript": cloned["reference_transcript"],
                },
            ),
            ("saved design", {"voice_mode": "design", "voice_description": described, "instruct": described}),
            ("uploaded clone", {"voice_mode": "clone", "reference_audio_path": uploaded, "reference_transcript": ""}),
            ("microphone clone", {"voice_mode": "clone", "reference_audio_path": recorded}),
        ]
        sounds = {}
        for label, body in cases:
            with self.subTest(label):
                done = self.run_job("/api/harnoval/voice/generate", {**base, **body})
                path = self.output_path(done["audio_url"])
                self.assertEqual(probe(path)["audio"]["codec_name"], "pcm_s16le")
                sounds[label] = path.read_bytes()
        self.assertNotEqual(sounds["built-in speaker"], sounds["another built-in speaker"], "speakers sound apart")
        self.assertNotEqual(sounds["built-in speaker"], sounds["voice preset"])
        refused = [
            ("clone without a reference", {"voice_mode": "clone"}),
            ("design without a description", {"voice_mode": "design", "voice_description": "  "}),
            ("unknown mode", {"voice_mode": "whisper"}),
            ("blank text", {"voice_mode": "preset", "text": "  "}),
            (
                "a video as the reference",
                {"voice_mode": "clone", "reference_audio_path": self.upload_video(seconds=0.3)["path"]},
            ),
        ]
        for label, body in refused:
            with self.subTest(label):
                answer = self.srv.post("/api/harnoval/voice/generate", {**base, **body})
                self.assertEqual(answer.status, 400, answer.body)

    def test_video_to_audio_gives_the_video_a_new_sound_track_of_its_trimmed_length(self):
        source = self.upload_video(seconds=2.0, audio=False)
        for label, trims, seconds in [("untrimmed", {}, 2.0), ("trimmed", {"trim_start": 0.5, "trim_end": 1.5}, 1.0)]:
            with self.subTest(label):
                done = self.run_job(
                    "/api/harnoval/foley/generate",
                    {
                        "video_path": source["path"],
                        "prompt": "rain on a tin roof",
                        "guidance_scale": 4.5,
                        "num_steps": 100,
                        **trims,
                    },
                )
                self.assertEqual((done["mode"], done["audio_url"]), ("harnoval", done["video_url"]))
                found = probe(self.output_path(done["video_url"]))
                self.assertEqual(found["video"]["codec_name"], "h264")
                self.assertEqual(found["audio"]["codec_name"], "aac", "a silent video gets a sound track")
                self.assertAlmostEqual(found["duration"], seconds, delta=0.15)

    def test_saved_voices_are_kept_by_id_and_listed_newest_first(self):
        upload = self.upload_reference()
        first = self.save_voice(
            {"name": "Narrator", "type": "clone", "reference_audio_path": upload, "reference_transcript": "hello there"}
        )
        second = self.save_voice({"name": "Deep", "type": "design", "voice_description": "deep and slow"})
        self.assertEqual([v["id"] for v in self.saved()[:2]], [second["id"], first["id"]])
        self.assertTrue(first["reference_audio_path"].startswith("voices/"), "the voice keeps its own copy")
        # The voice outlives the upload it was made from.
        (self.srv.data_dir / upload).unlink()
        self.run_job(
            "/api/harnoval/voice/generate",
            {"text": "still here", "voice_mode": "clone", "reference_audio_path": first["reference_audio_path"]},
        )
        rename = self.srv.request("PATCH", f"/api/harnoval/voice/saved/{first['id']}", body={"name": "Storyteller"})
        self.assertEqual(rename.status, 200, rename.body)
        self.assertEqual(next(v for v in self.saved() if v["id"] == first["id"])["name"], "Storyteller")
        records = self.saved()
        refused = [
            ("blank name", "PATCH", first["id"], {"name": "  "}, 400),
            ("unknown id", "PATCH", "voice_0000000000000000", {"name": "x"}, 404),
            ("unknown id", "DELETE", "voice_0000000000000000", None, 404),
            ("a path as the id", "DELETE", "..%2Fvoices.json", None, 404),
            ("the record file as the id", "DELETE", "voices.json", None, 404),
            ("a copy's name as the id", "DELETE", first["reference_audio_path"].split("/")[1], None, 404),
        ]
        for label, method, vid, body, status in refused:
            with self.subTest(label, method=method):
                self.assertEqual(self.srv.request(method, f"/api/harnoval/voice/saved/{vid}", body=body).status, status)
        self.assertEqual(self.saved(), records, "nothing changed")
        copy = self.srv.data_dir / first["reference_audio_path"]
        self.assertEqual(self.srv.request("DELETE", f"/api/harnoval/voice/saved/{first['id']}").status, 200)
        self.assertNotIn(first["id"], [v["id"] for v in self.saved()])
        self.assertFalse(copy.exists(), "the voice's copy goes with it")


class SavedVoicesRestartTest(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="pelmar-voices-"))
        self.addCleanup(shutil.rmtree, self.root, True)

    def test_saved_renamed_and_deleted_voices_stay_so_after_a_restart(self):
        data, log = self.root / "data", self.root / "server.log"
        first = ServerProcess(data, log)
        try:
            raw, ctype = multipart({}, {"file": ("ref.wav", sound_file(self.root / "ref.wav"), "audio/wav")})
            status, upload = first.answer("POST", "/api/harnoval/voice/upload-reference", raw=raw, content_type=ctype)
            self.assertEqual(status, 200, upload)
            cloned = first.call(
                "POST",
                "/api/harnoval/voice/save",
                {
                    "name": "Narrator",
                    "type": "clone",
                    "reference_audio_path": upload["path"],
                    "reference_transcript": "hello",
                },
            )
            kept = first.call(
                "POST", "/api/harnoval/voice/save", {"name": "Deep", "type": "design", "voice_description": "deep"}
            )
            gone = first.call(
                "POST", "/api/harnoval/voice/save", {"name": "Bright", "type": "design", "voice_description": "bright"}
            )
            first.call("PATCH", f"/api/harnoval/voice/saved/{kept['id']}", {"name": "Deeper"})
            first.call("DELETE", f"/api/harnoval/voice/saved/{gone['id']}")
        finally:
            first.stop()
        second = ServerProcess(data, log)
        try:
            voices = second.call("GET", "/api/harnoval/voice/speakers")["saved_voices"]
            self.assertEqual(
                [(v["id"], v["name"]) for v in voices],
                [(kept["id"], "Deeper"), (cloned["id"], "Narrator")],
                "newest first, as left",
            )
            self.assertEqual(voices[1]["reference_transcript"], "hello")
            job = second.call(
                "POST",
                "/api/harnoval/voice/generate",
                {
                    "text": "back again",
                    "voice_mode": "clone",
                    "reference_audio_path": voices[1]["reference_audio_path"],
                    "reference_transcript": "hello",
                },
            )
            self.assertEqual(second.finished(job["id"])["status"], "complete")
        finally:
            second.stop()

    def test_a_planted_record_naming_another_file_deletes_only_itself(self):
        data = self.root / "data"
        (data / "voices").mkdir(parents=True)
        settings = data / "settings.json"
        settings.write_text("{}")
        twin = data / "voices" / "voice_twin.wav"
        twin.write_bytes(b"RIFF")
        planted = {
            "voice_evil": {"reference_audio_path": "voices/voice_evil/../../settings.json"},
            "voice_twin": {"reference_audio_path": "voices/voice_twin/../../settings.json"},
        }
        (data / "voices.json").write_text(
            json.dumps({k: {"id": k, "name": k, "type": "clone", **v} for k, v in planted.items()})
        )
        server = ServerProcess(data, self.root / "server.log")
        try:
            for voice_id in planted:
                with self.subTest(voice_id):
                    self.assertEqual(server.answer("DELETE", f"/api/harnoval/voice/saved/{voice_id}")[0], 200)
            self.assertEqual(server.call("GET", "/api/harnoval/voice/speakers")["saved_voices"], [])
        finally:
            server.stop()
        self.assertTrue(settings.is_file(), "the file a record names is never deleted")
        self.assertFalse(twin.exists(), "the copy named after the id goes")


if __name__ == "__main__":
    unittest.main()
