"""Storyboard projects against the live server: the stored stage along both paths, shot
numbering, shot jobs and their events, takes, the download, hostile ids and a restart."""
import io
import shutil
import tempfile
import unittest
from unittest import mock
import zipfile
from pathlib import Path
from urllib.parse import quote

from pelmar.jobs import storyboard_text as writer
from pelmar.store import storyboard as sb
from pelmar.tests.support import LiveJobsCase, LiveServer, run_ffprobe
from pelmar.web.policy import CLIENT_HEADER, CLIENT_VALUE

ORBEK = "/api/orbek"


class StoryboardCase(LiveJobsCase):
    def call(self, method, path, body=None, status=200):
        answer = self.srv.request(method, ORBEK + path, body=body)
        self.assertEqual(answer.status, status, answer.body[:300])
        return answer.json() if answer.headers.get("content-type", "").startswith("application/json") else answer

    def project(self, mode="ai", prompts=()):
        pid = self.call(
            "POST", "/projects", {"name": "", "concept": "a lighthouse keeper", "mode": mode, "medium": "freeform"}
        )["id"]
        for prompt in prompts:
            self.call(
                "POST",
                f"/projects/{pid}/shots",
                {"prompt": prompt, "duration": 3, "insert_after": len(self.shots(pid))},
            )
        return pid

    def shots(self, pid):
        return self.call("GET", f"/projects/{quote(pid, safe='')}")["shots"]

    def prompts(self, pid):
        return [s["image_prompt"] for s in self.shots(pid)]

    def finish(self, job_id, statuses=("image_done", "complete", "failed", "cancelled")):
        return self.events.wait_status(job_id, statuses)


class StagesTest(StoryboardCase):
    def test_the_ai_path_stores_each_stage_it_reaches(self):
        pid = self.project()
        seen = [(self.call("GET", f"/projects/{pid}")["stage"], self.call("GET", f"/projects/{pid}")["status"])]
        self.call("PUT", f"/projects/{pid}", {"concept": "a storm", "skip_characters": False, "stage": "duration"})
        self.call("PUT", f"/projects/{pid}", {"duration_seconds": 30})
        synopses = self.call(
            "POST",
            "/generate/synopses",
            {
                "project_id": pid,
                "concept": "a storm",
                "duration_seconds": 30,
                "skip_characters": False,
                "character_info": [{"name": "Mira", "description": "tall, grey coat"}],
            },
        )["synopses"]
        seen.append(tuple(self.call("GET", f"/projects/{pid}")[k] for k in ("stage", "status")))
        style = self.call("POST", "/generate/style", {"project_id": pid, "synopsis": synopses[1], "concept_text": ""})
        seen.append(tuple(self.call("GET", f"/projects/{pid}")[k] for k in ("stage", "status")))
        shots = self.call(
            "POST",
            "/generate/breakdown",
            {
                "project_id": pid,
                "synopsis": synopses[1],
                "lora_key": style["recommended_lora"],
                "duration_seconds": 30,
                "skip_characters": False,
            },
        )["shots"]
        stored = self.call("GET", f"/projects/{pid}")
        seen.append((stored["stage"], stored["status"]))
        self.assertEqual(
            seen,
            [("concept", "concept"), ("synopses", "synopses"), ("style", "style"), ("storyboard", "prompts-ready")],
        )
        self.assertEqual(len({s["id"] for s in synopses}), len(synopses), "each synopsis has its own id")
        self.assertTrue(all(s["characters"][0]["name"] == "Mira" for s in synopses))
        # What a reopened project needs to land where it was.
        self.assertEqual(stored["synopses"], synopses)
        self.assertEqual(stored["selected_synopsis"], synopses[1])
        self.assertEqual(stored["style_recommendation"], style)
        self.assertEqual(stored["selected_style"], style["recommended_lora"])
        self.assertEqual(stored["shots"], shots)
        self.assertEqual([s["shot_number"] for s in shots], list(range(1, len(shots) + 1)))
        self.assertAlmostEqual(sum(s["recommended_duration"] for s in shots), 30, delta=0.5)
        self.assertEqual(self.call("GET", "/durations")["durations"][1]["seconds"], 30)

    def test_style_choices_are_styles_the_projects_model_lists(self):
        for model in ("z-image", "klein-9b"):
            with self.subTest(model):
                pid = self.project()
                self.call("PUT", f"/projects/{pid}", {"image_model": model})
                listed = {s["key"] for s in self.srv.get(f"/api/styles?mode=image&model={model}").json()["styles"]}
                rec = self.call(
                    "POST", "/generate/style", {"project_id": pid, "synopsis": {"id": 1, "summary": "noir"}}
                )
                picks = [rec["recommended_lora"], rec["alternative_1"], rec["alternative_2"]]
                self.assertEqual(len(set(picks)), 3)
                self.assertLessEqual(set(picks), listed)
                self.assertTrue(0 <= rec["confidence"] <= 1)

    def test_new_projects_start_where_their_mode_begins(self):
        for mode, stage in (("ai", "concept"), ("manual", "style")):
            with self.subTest(mode):
                created = self.call(
                    "POST", "/projects", {"name": "", "concept": "", "mode": mode, "medium": "freeform"}
                )
                self.assertEqual((created["stage"], created["shots"], created["skip_characters"]), (stage, [], False))
                listed = {p["id"]: p for p in self.call("GET", "/projects")["projects"]}
                self.assertEqual(listed[created["id"]]["mode"], mode)

    def test_a_refused_save_stores_nothing(self):
        pid = self.project()
        before = self.call("GET", f"/projects/{pid}")
        rows = [
            ("unknown stage", {"stage": "project-list"}),
            ("stage with a good concept", {"concept": "kept?", "stage": "nowhere"}),
            ("model not offered", {"image_model": "sdxl"}),
            ("model as a list", {"image_model": ["z-image"]}),
            ("model as an object", {"image_model": {"key": "z-image"}}),
            ("duration as text", {"duration_seconds": "long"}),
            ("synopses not a list", {"synopses": {"id": 1}}),
            ("synopsis entries not objects", {"synopses": ["a"]}),
            ("selected synopsis not an object", {"selected_synopsis": "a"}),
            ("skip as text", {"skip_characters": "yes"}),
        ]
        for label, body in rows:
            with self.subTest(label):
                self.call("PUT", f"/projects/{pid}", body, status=400)
        too_large = [{"id": i, "text": "x" * 22000} for i in range(50)]
        detail = self.call("PUT", f"/projects/{pid}", {"synopses": too_large}, status=413)["detail"]
        self.assertIn("limit of 1 MiB", detail)
        after = self.call("GET", f"/projects/{pid}")
        self.assertEqual({**after, "updated_at": None}, {**before, "updated_at": None})

    def test_generation_requests_name_a_project_that_exists(self):
        for path, body in (
            ("/generate/synopses", {"project_id": "proj_gone"}),
            ("/generate/images", {"project_id": "proj_gone", "shot_numbers": None}),
            ("/generate/videos", {"project_id": "proj_gone", "shot_numbers": [1]}),
        ):
            with self.subTest(path):
                self.call("POST", path, body, status=404)
        self.call("POST", "/generate/images", {"project_id": self.project(), "shot_numbers": None}, status=400)


class SynopsisWordingTest(unittest.TestCase):
    def test_a_summary_reads_as_sentences_whatever_the_concept_ends_with(self):
        cases = [
            ("a lighthouse keeper during a winter storm.", "A lighthouse keeper during a winter storm. The story"),
            ("The heist goes wrong!", "The heist goes wrong! The story"),
            ("a fox learns to fly: a fable", "A fox learns to fly: a fable. The story"),
            ("  ", "An untitled story. The story"),
            ("word " * 40, "Word word"),
        ]
        for concept, start in cases:
            with self.subTest(concept=concept[:30]):
                for synopsis in writer.synopses(concept, 30, [{"name": "Tobin"}], False):
                    summary = synopsis["summary"]
                    self.assertTrue(summary.startswith(start), summary)
                    self.assertNotRegex(summary, r"[.!?…][.:,;]|\.\.")
                    self.assertRegex(
                        summary, r"[.!?…] The story is told through Tobin in about 30 seconds, [a-z -]+\.$"
                    )


class BreakdownLengthTest(unittest.TestCase):
    def test_shot_lengths_add_up_to_the_film_for_any_duration(self):
        # (film seconds, fewest shots, most shots)
        for seconds, fewest, most in (
            (10, 2, 3),
            (15, 3, 5),
            (45, 8, 15),
            (300, 20, writer.MAX_SHOTS),
            (3600, writer.MAX_SHOTS, writer.MAX_SHOTS),
        ):
            with self.subTest(seconds):
                shots = writer.breakdown({"key_moments": ["a", "b"]}, "Noir", seconds, True)
                lengths = [s["recommended_duration"] for s in shots]
                self.assertTrue(fewest <= len(shots) <= most, len(shots))
                self.assertAlmostEqual(sum(lengths), seconds, delta=0.05)
                self.assertGreater(min(lengths), 0)
                self.assertTrue(all(s["characters"] == [] for s in shots), "no cast when characters are skipped")


class ShotOrderTest(StoryboardCase):
    def test_every_change_keeps_shots_in_order_and_numbered(self):
        # (label, request, expected prompts in order)
        rows = [
            ("move 2 behind 5", ("POST", "reorder", {"from_number": 2, "to_after": 5}), "acdeb"),
            ("move 5 behind 1", ("POST", "reorder", {"from_number": 5, "to_after": 1}), "aebcd"),
            ("move 2 to the front", ("POST", "reorder", {"from_number": 2, "to_after": 0}), "bacde"),
            ("move 3 behind 4", ("POST", "reorder", {"from_number": 3, "to_after": 4}), "abdce"),
            ("move behind itself", ("POST", "reorder", {"from_number": 3, "to_after": 3}), "abcde"),
            ("insert at the front", ("POST", "", {"prompt": "x", "duration": 3, "insert_after": 0}), "xabcde"),
            ("insert after 2", ("POST", "", {"prompt": "x", "duration": 3, "insert_after": 2}), "abxcde"),
            ("add at the end", ("POST", "", {"prompt": "x"}), "abcdex"),
            ("delete 2", ("DELETE", "2", None), "acde"),
        ]
        for label, (method, tail, body), expected in rows:
            with self.subTest(label):
                pid = self.project(prompts="abcde")
                answer = self.call(method, f"/projects/{pid}/shots" + (f"/{tail}" if tail else ""), body)
                shots = self.shots(pid)
                self.assertEqual("".join(s["image_prompt"] for s in shots), expected)
                self.assertEqual([s["shot_number"] for s in shots], list(range(1, len(expected) + 1)))
                if "shots" in answer:
                    self.assertEqual(answer["shots"], shots)

    def test_projects_and_their_shots_are_bounded(self):
        pid = self.project(prompts="ab")
        with mock.patch.object(sb, "MAX_SHOTS", 3), mock.patch.object(sb, "MAX_PROJECT_BYTES", 16 * 1024):
            self.call("POST", f"/projects/{pid}/shots", {"prompt": "c", "insert_after": 2})
            detail = self.call("POST", f"/projects/{pid}/shots", {"prompt": "d", "insert_after": 3}, status=413)
            self.assertIn("at most 3 shots", detail["detail"])
            detail = self.call("PUT", f"/shots/{pid}/1/prompt", {"prompt": "x" * 20000}, status=413)
            self.assertIn("limit of 16 KiB", detail["detail"])
            count = len(self.call("GET", "/projects")["projects"])
            with mock.patch.object(sb, "MAX_PROJECTS", count):
                self.call("POST", "/projects", {"name": "one too many", "mode": "ai"}, status=409)
        self.assertEqual(self.prompts(pid), list("abc"), "a refused change stores nothing")

    def test_refused_shot_changes(self):
        pid = self.project(prompts="abc")
        rows = [
            ("POST", "/shots/reorder", {"from_number": 9, "to_after": 0}, 404),
            ("POST", "/shots/reorder", {"from_number": 1, "to_after": 9}, 404),
            ("POST", "/shots/reorder", {"from_number": 1}, 400),
            ("POST", "/shots", {"insert_after": 7}, 400),
            ("DELETE", "/shots/4", None, 404),
            ("DELETE", "/shots/-1", None, 400),
            ("DELETE", "/shots/1e3", None, 400),
            ("PUT", "/shots/1/duration", {"duration": 0}, 400),
            ("PUT", "/shots/1/meta", {"field": "image_url", "value": "/etc/passwd"}, 400),
        ]
        for method, tail, body, status in rows:
            with self.subTest(f"{method} {tail} {body}"):
                self.call(method, f"/projects/{pid}{tail}", body, status=status)
        self.assertEqual(self.prompts(pid), list("abc"))

    def test_shot_edits_and_refine_are_stored(self):
        pid = self.project(prompts="ab")
        self.call("PUT", f"/projects/{pid}/shots/2/duration", {"duration": 45})
        self.call("PUT", f"/projects/{pid}/shots/2/meta", {"field": "shot_type", "value": "wide"})
        refined = self.call("PUT", f"/shots/{pid}/1/prompt", {"prompt": "a gull", "refine": True})["prompt"]
        again = self.call("PUT", f"/shots/{pid}/1/prompt", {"prompt": refined, "refine": True})["prompt"]
        self.call("PUT", f"/shots/{pid}/2/motion-prompt", {"motion_prompt": "slow pan"})
        one, two = self.shots(pid)
        self.assertTrue(refined.startswith("a gull, ") and refined != "a gull")
        self.assertEqual(again, refined, "refining twice does not pile the words up")
        self.assertEqual(one["image_prompt"], refined)
        self.assertEqual(
            (two["recommended_duration"], two["shot_type"], two["motion_prompt"]), (45, "wide", "slow pan")
        )
        self.assertEqual(
            self.call("PUT", f"/shots/{pid}/2/prompt", {"prompt": "plain", "refine": False})["prompt"], "plain"
        )
        written = self.call("POST", "/generate/motion-prompts", {"project_id": pid, "shot_numbers": None})["results"]
        self.assertEqual([r["shot_number"] for r in written], [1, 2])
        self.assertEqual([s["motion_prompt"] for s in self.shots(pid)], [r["motion_prompt"] for r in written])


class ShotJobsTest(StoryboardCase):
    def test_shot_pictures_are_jobs_that_end_in_files_and_takes(self):
        pid = self.project(prompts=("a harbour", "a gull"))
        jobs = self.call("POST", "/generate/images", {"project_id": pid, "shot_numbers": None})["jobs"]
        done = [self.finish(j) for j in jobs]
        for n, item in enumerate(done, 1):
            self.assertEqual(
                (item["status"], item["mode"], item["orbek_project_id"], item["orbek_shot_number"]),
                ("image_done", "image", pid, n),
            )
            for update in self.events.of_type("item_updated", item["id"]):
                self.assertEqual(update["data"]["orbek_project_id"], pid)
            picture = self.srv.get(item["image_url"])
            self.assertEqual((picture.status, picture.body[:4]), (200, b"\x89PNG"))
        self.assertEqual([s["image_url"] for s in self.shots(pid)], [d["image_url"] for d in done])
        self.assertEqual(self.call("GET", f"/projects/{pid}")["status"], "images-done")

        again = self.finish(self.call("POST", f"/shots/{pid}/2/regenerate")["id"])

        def takes():
            return self.call("GET", f"/shots/{pid}/2/image-takes")["takes"]

        first = takes()
        self.assertEqual([t["image_url"] for t in first], [done[1]["image_url"]], "the earlier takes only")
        self.call("POST", f"/shots/{pid}/2/image-takes/{first[0]['take_id']}/activate")
        self.assertEqual(self.shots(pid)[1]["image_url"], done[1]["image_url"])
        self.assertEqual([t["image_url"] for t in takes()], [again["image_url"]], "the one it replaced is earlier now")
        self.call("POST", f"/shots/{pid}/1/image-takes/{first[0]['take_id']}/activate", status=404)
        # Deleting the current take makes the newest remaining one current.
        self.call("DELETE", f"/image-takes/{first[0]['take_id']}")
        self.assertEqual(self.shots(pid)[1]["image_url"], again["image_url"])
        self.assertEqual(takes(), [])
        self.call("DELETE", f"/image-takes/{first[0]['take_id']}", status=404)

    def test_shot_videos_are_video_jobs_that_never_report_a_picture(self):
        pid = self.project(prompts=("a harbour", "a gull"))
        still = self.finish(self.call("POST", f"/shots/{pid}/1/regenerate")["id"])["image_url"]
        self.call("PATCH", f"/shots/{pid}/2/frame-config", {"frame_mode": "none"})
        jobs = self.call(
            "POST",
            "/generate/videos",
            {
                "project_id": pid,
                "shot_numbers": [1, 2],
                "fps": 24,
                "video_mode": "fast",
                "shot_video_modes": {"2": "best"},
            },
        )["jobs"]
        self.assertEqual(self.srv.app.queue.get(jobs[1])["mode"], "video", "a waiting shot video says it is a video")
        self.assertEqual(self.call("GET", f"/projects/{pid}")["stage"], "video-generation")
        done = [self.finish(j) for j in jobs]
        for n, (job, item) in enumerate(zip(jobs, done), 1):
            self.assertEqual((item["status"], item["orbek_shot_number"]), ("complete", n), item["error"])
            self.assertNotIn("image_done", self.events.statuses(job))
            self.assertIsNone(item["image_url"])
            kept = self.srv.app.outputs.path_of(item["video_url"].rsplit("/", 1)[1])
            probe = run_ffprobe(kept, "-show_entries", "stream=codec_type", "-of", "csv=p=0")
            self.assertIn("video", probe)
        shots = self.shots(pid)
        self.assertEqual(shots[0]["image_url"], still, "the still stays")
        self.assertEqual([s["video_mode"] for s in shots], ["fast", "best"])
        self.assertEqual(
            self.call("GET", f"/shots/{pid}/1/takes")["takes"], [], "the only video is current, no earlier take"
        )
        self.assertEqual(self.call("GET", f"/projects/{pid}")["status"], "complete")

    def test_a_result_follows_its_shot_through_a_reorder_and_a_deleted_shot_takes_none(self):
        pid = self.project(prompts="abc")
        self.hold_worker()
        moved, dropped = self.call("POST", "/generate/images", {"project_id": pid, "shot_numbers": [1, 3]})["jobs"]
        self.call("POST", f"/projects/{pid}/shots/reorder", {"from_number": 1, "to_after": 2})  # b a c
        self.call("DELETE", f"/projects/{pid}/shots/3")
        type(self).release = True
        item = self.finish(moved)
        self.assertEqual(item["orbek_shot_number"], 2)
        running = [e["data"] for e in self.events.of_type("item_updated", moved) if e["data"]["status"] != "pending"]
        self.assertEqual({u["orbek_shot_number"] for u in running}, {2}, "its progress shows on the moved shot too")
        self.assertEqual(
            [(s["image_prompt"], bool(s["image_url"])) for s in self.shots(pid)], [("b", False), ("a", True)]
        )
        self.assertEqual(self.finish(dropped)["status"], "cancelled")

    def test_deleting_a_project_cancels_its_shot_jobs(self):
        pid, other = self.project(prompts="ab"), self.project(prompts="c")
        self.hold_worker()
        mine = self.call("POST", "/generate/images", {"project_id": pid, "shot_numbers": None})["jobs"]
        kept = self.call("POST", "/generate/images", {"project_id": other, "shot_numbers": None})["jobs"]
        self.call("DELETE", f"/projects/{pid}")
        type(self).release = True
        self.assertEqual([self.finish(j)["status"] for j in mine], ["cancelled", "cancelled"])
        self.assertEqual(self.finish(kept[0])["status"], "image_done")
        self.call("GET", f"/projects/{pid}", status=404)

    release = False

    def hold_worker(self):
        """Keeps the shot jobs queued after this waiting, until `release` is set."""
        type(self).release = False
        self.addCleanup(setattr, type(self), "release", True)
        self.srv.app.queue.submit("image", {}, self._hold)

    @classmethod
    def _hold(cls, job):
        while not cls.release:
            yield {"status": "image_generating"}
        return {}

    def test_a_failed_shot_job_names_its_shot(self):
        pid = self.project(prompts=["a gull [[fail:out of gulls]]"])
        item = self.finish(self.call("POST", f"/shots/{pid}/1/regenerate")["id"])
        self.assertEqual(
            (item["status"], item["error"], item["orbek_project_id"], item["orbek_shot_number"]),
            ("failed", "out of gulls", pid, 1),
        )
        self.assertEqual(self.call("GET", f"/shots/{pid}/1/image-takes")["takes"], [])

    def test_the_download_is_a_zip_of_the_shots_pictures_and_videos(self):
        pid = self.project(prompts=("a harbour", "a gull", "no picture yet"))
        for n in (1, 2):
            self.finish(self.call("POST", f"/shots/{pid}/{n}/regenerate")["id"])
        self.finish(self.call("POST", "/generate/videos", {"project_id": pid, "shot_numbers": [1]})["jobs"][0])
        self.call("PUT", f"/projects/{pid}", {"concept": "x"})
        answer = self.srv.get(f"{ORBEK}/projects/{pid}/download")
        self.assertEqual(answer.status, 200)
        self.assertEqual(answer.headers["content-type"], "application/zip")
        self.assertIn("attachment", answer.headers["content-disposition"])
        with zipfile.ZipFile(io.BytesIO(answer.body)) as archive:
            self.assertIsNone(archive.testzip())
            self.assertEqual(archive.namelist(), ["shot_01_image.png", "shot_01_video.mp4", "shot_02_image.png"])
            self.assertEqual(archive.read("shot_02_image.png")[:4], b"\x89PNG")
        self.assertEqual(self.srv.get(f"{ORBEK}/projects/{self.project()}/download").status, 404)

    def test_a_large_download_is_sent_as_it_is_written(self):
        """The zip goes out in chunks while it is made, and the server answers others meanwhile."""
        pid = self.project(prompts=("a harbour",))
        item = self.finish(self.call("POST", f"/shots/{pid}/1/regenerate")["id"])
        picture = self.srv.app.outputs.path_of(item["image_url"].rsplit("/", 1)[-1])
        large = bytes(range(256)) * (48 * 4096)  # 48 MiB: far more than the sockets hold
        picture.write_bytes(large)
        sock = self.srv.connect()
        self.addCleanup(sock.close)
        sock.sendall(
            f"GET {ORBEK}/projects/{pid}/download HTTP/1.1\r\nHost: {self.srv.host_header}\r\n"
            f"{CLIENT_HEADER}: {CLIENT_VALUE}\r\n\r\n".encode()
        )
        got = b""
        while b"\r\n\r\n" not in got:
            got += sock.recv(65536)
        head, _, raw = got.partition(b"\r\n\r\n")
        self.assertIn(b"Transfer-Encoding: chunked", head)
        self.assertNotIn(b"Content-Length", head)
        self.assertEqual(self.srv.get("/api/app-status").status, 200)  # while the zip is half sent
        body = bytearray()
        while True:
            while b"\r\n" not in raw:
                raw += sock.recv(1 << 20)
            size_line, _, raw = raw.partition(b"\r\n")
            size = int(size_line, 16)
            while len(raw) < size + 2:
                raw += sock.recv(1 << 20)
            body += raw[:size]
            raw = raw[size + 2 :]
            if not size:
                break
        with zipfile.ZipFile(io.BytesIO(body)) as archive:
            self.assertIsNone(archive.testzip())
            self.assertEqual(archive.read("shot_01_image.png"), large)


class HostileIdsTest(StoryboardCase):
    def test_ids_are_keys_and_never_reach_the_disk(self):
        self.project(prompts="a")
        paths = [
            ("GET", "/projects/{}"),
            ("PUT", "/projects/{}"),
            ("DELETE", "/projects/{}"),
            ("GET", "/projects/{}/download"),
            ("GET", "/shots/{}/1/image-takes"),
            ("DELETE", "/image-takes/{}"),
            ("DELETE", "/takes/{}"),
            ("PUT", "/characters/{}"),
            ("DELETE", "/characters/{}"),
            ("POST", "/characters/{}/generate-refs"),
        ]
        for hostile in ("a b/c", "../../etc/passwd", "..", "%00", "projects.json", "proj_x\\..\\y"):
            for method, template in paths:
                path = ORBEK + template.format(quote(hostile, safe=""))
                with self.subTest(f"{method} {path}"):
                    body = {"name": "x"} if method == "PUT" else None
                    self.assertIn(self.srv.request(method, path, body=body).status, (400, 404))
        self.assertTrue((self.srv.data_dir / "records.db").is_file())

    def test_a_last_frame_must_be_a_picture_the_server_gave_out(self):
        pid = self.project(prompts="a")
        still = self.finish(self.call("POST", f"/shots/{pid}/1/regenerate")["id"])["image_url"]
        outside = Path(tempfile.mkdtemp()) / "secret.png"
        outside.write_bytes(b"\x89PNG secret")
        self.addCleanup(shutil.rmtree, outside.parent, True)
        for ref, status in (
            (str(outside), 400),
            ("../secret.png", 400),
            ("generations/img_missing.png", 404),
            (f"generations/{still.rsplit('/', 1)[1]}", 200),
        ):
            with self.subTest(ref):
                self.call(
                    "PATCH",
                    f"/shots/{pid}/1/frame-config",
                    {"frame_mode": "both", "custom_last_frame_path": ref},
                    status=status,
                )
        kept = f"generations/{still.rsplit('/', 1)[1]}"
        self.call("PATCH", f"/shots/{pid}/1/frame-config", {"custom_last_frame_path": kept})
        shot = self.shots(pid)[0]
        self.assertEqual(
            (shot["frame_mode"], shot["custom_last_frame_path"]), ("both", kept), "a path alone keeps the mode"
        )
        job = self.call("POST", "/generate/videos", {"project_id": pid, "shot_numbers": [1]})["jobs"][0]
        self.assertEqual(self.finish(job)["status"], "complete")


class RestartTest(unittest.TestCase):
    @staticmethod
    def state(server, pid):
        return tuple(
            server.get(ORBEK + path).json()
            for path in (f"/projects/{pid}", f"/shots/{pid}/1/image-takes", "/characters")
        )

    def test_projects_shots_takes_and_characters_survive(self):
        root = Path(tempfile.mkdtemp(prefix="pelmar-storyboard-"))
        self.addCleanup(shutil.rmtree, root, True)
        first = LiveServer(data_dir=root / "data", step_seconds=0.01)
        try:
            events = first.events()
            pid = first.post(f"{ORBEK}/projects", {"concept": "a storm", "mode": "manual"}).json()["id"]
            first.post(f"{ORBEK}/projects/{pid}/shots", {"prompt": "a wave"})
            first.request("PUT", f"{ORBEK}/projects/{pid}", body={"stage": "motion-prompts", "selected_style": "noir"})
            job = first.post(f"{ORBEK}/shots/{pid}/1/regenerate").json()["id"]
            events.wait_status(job, ("image_done",))
            events.close()
            cid = first.post(f"{ORBEK}/characters", {"name": "Mira", "description": "tall"}).json()["character_id"]
            first.post(f"{ORBEK}/characters/{cid}/generate-refs?phase=front")
            before = self.state(first, pid)
        finally:
            first.close()  # its own folders go; the data folder given here stays
        second = LiveServer(data_dir=root / "data")
        try:
            after = self.state(second, pid)
            self.assertEqual(after, before)
            self.assertEqual((after[0]["stage"], after[0]["selected_style"]), ("motion-prompts", "noir"))
            self.assertEqual(second.get(after[0]["shots"][0]["image_url"]).status, 200)
            self.assertEqual(second.get(after[2]["characters"][0]["references"][0]["url"]).status, 200)
        finally:
            second.close()


if __name__ == "__main__":
    unittest.main()
