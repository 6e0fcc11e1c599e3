"""The timeline editor's server side against the real server: projects kept across a restart,
media listed and imported, the render checked with ffprobe, cancelling, and refusals of paths
and names that would reach the disk or ffmpeg."""
import json
import os
import shutil
import tempfile
import unittest
from unittest import mock
from pathlib import Path

from pelmar.media import pixel_bounds, render
from pelmar.media.picture import picture_png
from pelmar.media.render_plan import plan_render
from pelmar.errors import HttpError
from pelmar.store import editor_projects
from pelmar.tests.support import (
    LiveServer,
    LiveServerCase,
    editor_media,
    lavfi,
    make_tone,
    make_video,
    mean_volume,
    multipart,
    paths_not_given_out,
    raw_frame,
    run_ffprobe,
    records_db,
    wait_for,
)

FPS = 24
MIB = 1024 * 1024


def probe(path: Path) -> dict:
    out = run_ffprobe(
        path, "-show_entries", "format=duration:stream=codec_type,codec_name,width,height,duration", "-of", "json"
    )
    return json.loads(out)


def clip(source, in_point, seconds, speed=1.0):
    """A main-sequence clip as the page's manifest writes it: `seconds` on the timeline."""
    out_point = in_point + seconds * speed
    return {
        "source": source,
        "in_point": in_point,
        "out_point": out_point,
        "duration": out_point - in_point,
        "speed": speed,
        "lut": None,
    }


def title(**style):
    """A title overlay of the editor's, with `style` over its fields."""
    return {"rendered_png": "", "start": 0, "end": 0.5, "x": "(W-w)/2", "y": "(H-h)/2", "text": "Hi", **style}


def manifest(clips, transitions=(), audio=None, overlays=(), width=320, height=240, preset="ultrafast"):
    return {
        "v1": {"clips": list(clips), "transitions": list(transitions)},
        "v2": {"overlays": list(overlays)},
        "audio": audio or {},
        "ducking_settings": {"target_db": -18, "attack_ms": 200, "release_ms": 500},
        "output": {"codec": "libx264", "crf": 28, "preset": preset, "width": width, "height": height, "fps": FPS},
    }


def transition(kind, duration=0.25, after=0):
    """A transition on the cut after the clip numbered `after` (from 0)."""
    return {"type": kind, "duration": duration, "luma_matte_path": None, "from_clip": after, "to_clip": after + 1}


class EditorCase(LiveServerCase):
    """One server with a video, a picture and a sound among its outputs."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        root, outputs = cls.srv.root, cls.srv.app.outputs
        outputs.add(make_video(root / "a.mp4", seconds=2), "vid_clip_a.mp4", {"mode": "video"})
        outputs.add(make_video(root / "b.mp4", seconds=2, audio=False), "vid_clip_b.mp4", {"mode": "video"})
        outputs.add_bytes(picture_png("still", 3, 200, 100), "img_still.png", {"mode": "image"})
        outputs.add(make_tone(root / "tone.wav"), "aud_tone.wav", {"mode": "harnoval"})
        cls.media = editor_media(cls.srv)

    def path(self, name):
        return self.media[name]["path"]

    def ok(self, answer):
        self.assertEqual(answer.status, 200, answer.body[:300])
        return answer.json()

    def export(self, body):
        return self.ok(self.srv.post("/api/fiskarel/export", body))

    def finish(self, job_id):
        seen = []

        def finished():
            status = self.ok(self.srv.get(f"/api/fiskarel/export/{job_id}"))
            seen.append(status)
            return status if status["status"] in ("done", "error") else None

        return wait_for(finished, what=f"export {job_id}", interval=0.1), seen


class ProjectsTest(EditorCase):
    def test_a_project_lives_through_save_rename_restart_and_delete(self):
        created = self.ok(self.srv.post("/api/fiskarel/projects", {"name": "Untitled", "data": None}))
        self.assertIsNone(created["data"])
        pid = created["id"]
        document = {
            "tracks": [{"id": "V1", "kind": "video"}],
            "subtitles": [{"id": "s", "start": 1, "end": 2, "text": "hi"}],
            "clips": [
                {"id": "c1", "startTime": 2, "duration": 3.5},
                {"id": "c2", "startTime": 1},
                {"id": "c3", "startTime": 0, "duration": 1, "timeline_end": 99},
            ],
        }
        # The page sends only `data`; a stray `manifest` in the body never becomes a second copy.
        self.ok(self.srv.request("PUT", f"/api/fiskarel/projects/{pid}", body={"data": document, "manifest": {}}))
        self.ok(self.srv.request("PUT", f"/api/fiskarel/projects/{pid}", body={"name": "Harbour cut"}))

        loaded = self.ok(self.srv.get(f"/api/fiskarel/projects/{pid}"))
        self.assertEqual(loaded["name"], "Harbour cut")
        self.assertNotIn("manifest", loaded)
        self.assertEqual([c.get("timeline_end") for c in loaded["data"]["clips"]], [5.5, None, 1])
        self.assertEqual(loaded["data"]["subtitles"], document["subtitles"])
        self.assertGreater(loaded["updated_at"], created["updated_at"])
        self.assertRegex(loaded["updated_at"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")

        again = LiveServer(before_start=lambda s: shutil.copytree(self.srv.data_dir, s.data_dir, dirs_exist_ok=True))
        try:
            listed = self.ok(again.get("/api/fiskarel/projects"))["projects"]
            # The list carries the length and the clip count, never the document.
            summary = {k: v for k, v in loaded.items() if k != "data"}
            self.assertIn({**summary, "duration": 5.5, "clip_count": 3}, listed)
            self.ok(again.request("DELETE", f"/api/fiskarel/projects/{pid}"))
            self.assertEqual(again.get(f"/api/fiskarel/projects/{pid}").status, 404)
            self.assertFalse(any(p["id"] == pid for p in self.ok(again.get("/api/fiskarel/projects"))["projects"]))
        finally:
            again.close()

    def test_a_damaged_document_opens_empty_instead_of_failing_the_list(self):
        pid = self.ok(self.srv.post("/api/fiskarel/projects", {"name": "Torn", "data": {"clips": []}}))["id"]
        planted = self.ok(self.srv.post("/api/fiskarel/projects", {"name": "Planted", "data": None}))["id"]
        with records_db(self.srv.data_dir) as db:
            db.execute("UPDATE editor_projects SET document = ? WHERE id = ?", ('{"clips": [', pid))
            db.execute("UPDATE editor_projects SET name = 5, clip_count = 'many' WHERE id = ?", (planted,))
        self.assertIsNone(self.ok(self.srv.get(f"/api/fiskarel/projects/{pid}"))["data"])
        listed = [p["id"] for p in self.ok(self.srv.get("/api/fiskarel/projects"))["projects"]]
        self.assertIn(pid, listed)
        self.assertNotIn(planted, listed, "a planted row is skipped, the list still answers")
        self.assertTrue(any("damaged" in line for line in self.srv.app.logged))
        # The next save writes it whole again.
        self.ok(self.srv.request("PUT", f"/api/fiskarel/projects/{pid}", body={"data": {"clips": []}}))
        self.assertEqual(self.ok(self.srv.get(f"/api/fiskarel/projects/{pid}"))["data"], {"clips": []})

    def test_older_record_files_are_imported_once_and_a_linked_document_takes_no_list_down(self):
        ids = {"kept": "proj_" + "1" * 16, "linked": "proj_" + "2" * 16}

        def plant(srv):
            folder = srv.data_dir / "fiskarel" / "documents"
            folder.mkdir(parents=True)
            stamp = "2025-01-01T00:00:00.000Z"
            meta = {
                pid: {"id": pid, "name": label, "created_at": stamp, "updated_at": stamp} for label, pid in ids.items()
            }
            (folder.parent / "projects.json").write_text(json.dumps(meta))
            (folder / f"{ids['kept']}.json").write_text(json.dumps({"clips": [{"startTime": 1, "duration": 2}]}))
            secret = srv.root / "secret.json"
            secret.write_text('{"clips": [{"startTime": 0, "duration": 99}], "secret": true}')
            (folder / f"{ids['linked']}.json").symlink_to(secret)

        srv = LiveServer(before_start=plant)
        try:
            listed = {p["name"]: p for p in self.ok(srv.get("/api/fiskarel/projects"))["projects"]}
            self.assertEqual(
                {k: (v["duration"], v["clip_count"]) for k, v in listed.items()}, {"kept": (3, 1), "linked": (0, 0)}
            )
            self.assertIsNone(self.ok(srv.get(f"/api/fiskarel/projects/{ids['linked']}"))["data"])
            (srv.data_dir / "fiskarel" / "projects.json").write_text("{}")
            again = LiveServer(before_start=lambda s: shutil.copytree(srv.data_dir, s.data_dir, dirs_exist_ok=True))
        finally:
            srv.close()
        try:
            names = [p["name"] for p in self.ok(again.get("/api/fiskarel/projects"))["projects"]]
            self.assertEqual(sorted(names), ["kept", "linked"], "imported once; the old file is no longer read")
        finally:
            again.close()

    def test_documents_and_projects_are_bounded(self):
        pid = self.ok(self.srv.post("/api/fiskarel/projects", {"name": "Kept", "data": {"clips": []}}))["id"]
        big = {"clips": [{"id": f"c{i}", "startTime": i, "duration": 1} for i in range(2000)]}
        with mock.patch.object(editor_projects, "MAX_DOCUMENT_BYTES", 64 * 1024):
            for method, path in (("PUT", f"/api/fiskarel/projects/{pid}"), ("POST", "/api/fiskarel/projects")):
                with self.subTest(method):
                    answer = self.srv.request(method, path, body={"name": "Big", "data": big})
                    self.assertEqual(answer.status, 413, answer.body[:200])
                    self.assertIn("limit of 64 KiB", answer.json()["detail"])
            self.ok(
                self.srv.request("PUT", f"/api/fiskarel/projects/{pid}", body={"data": {"clips": [big["clips"][0]]}})
            )
            count = len(self.ok(self.srv.get("/api/fiskarel/projects"))["projects"])
            with mock.patch.object(editor_projects, "MAX_PROJECTS", count):
                self.assertEqual(
                    self.srv.post("/api/fiskarel/projects", {"name": "One more", "data": None}).status, 409
                )
        listed = {p["id"]: p for p in self.ok(self.srv.get("/api/fiskarel/projects"))["projects"]}
        self.assertEqual(
            (listed[pid]["name"], listed[pid]["clip_count"]), ("Kept", 1), "the refused saves stored nothing"
        )

    def test_the_list_is_newest_first(self):
        first = self.ok(self.srv.post("/api/fiskarel/projects", {"name": "One", "data": None}))["id"]
        second = self.ok(self.srv.post("/api/fiskarel/projects", {"name": "Two", "data": None}))["id"]
        self.ok(self.srv.request("PUT", f"/api/fiskarel/projects/{first}", body={"data": {"clips": []}}))
        ids = [p["id"] for p in self.ok(self.srv.get("/api/fiskarel/projects"))["projects"]]
        self.assertLess(ids.index(first), ids.index(second))

    def test_refused_requests_change_nothing(self):
        pid = self.ok(self.srv.post("/api/fiskarel/projects", {"name": "Kept", "data": {"clips": []}}))["id"]
        cases = [
            ("GET", "/api/fiskarel/projects/..%2F..%2Fsettings", None, 400),
            ("GET", "/api/fiskarel/projects/proj_0123456789abcdef", None, 404),
            ("PUT", f"/api/fiskarel/projects/{pid}", {"name": "   "}, 400),
            ("PUT", f"/api/fiskarel/projects/{pid}", {"data": [1, 2]}, 400),
            ("PUT", f"/api/fiskarel/projects/{pid}", {"name": 5}, 400),
            ("POST", "/api/fiskarel/projects", {"name": "", "data": None}, 400),
            ("DELETE", "/api/fiskarel/projects/proj_0123456789abcdef", None, 404),
        ]
        for method, path, body, status in cases:
            with self.subTest(method=method, path=path, body=body):
                self.assertEqual(self.srv.request(method, path, body=body).status, status)
        kept = self.ok(self.srv.get(f"/api/fiskarel/projects/{pid}"))
        self.assertEqual((kept["name"], kept["data"]), ("Kept", {"clips": []}))


class MediaTest(EditorCase):
    def test_outputs_are_listed_with_their_facts(self):
        video, still, tone = self.media["vid_clip_a.mp4"], self.media["img_still.png"], self.media["aud_tone.wav"]
        self.assertEqual((video["type"], video["width"], video["height"]), ("video", 160, 120))
        self.assertAlmostEqual(video["duration"], 2.0, delta=0.1)
        self.assertEqual((still["type"], still["width"], still["height"], still["duration"]), ("image", 200, 100, 0))
        self.assertEqual(tone["type"], "audio")
        self.assertTrue(os.path.isabs(video["path"]))
        # The page shows media by the last path component under /api/outputs/.
        self.assertEqual(self.srv.get("/api/outputs/" + Path(video["path"]).name).status, 200)

    def test_a_listing_looks_again_only_at_files_new_to_it(self):
        outputs = self.srv.app.outputs
        folder = str(outputs.folder)
        outputs.add_bytes(picture_png("first", 1, 40, 30), "img_redone.png", {"mode": "image"})
        self.assertEqual(self.listed()["img_redone.png"][1:], (40, 30))
        looked = []

        def counting(real):
            def look(path, *args, **kwargs):
                if os.path.dirname(os.fspath(path)) == folder:
                    looked.append(os.path.basename(os.fspath(path)))
                return real(path, *args, **kwargs)

            return look

        with mock.patch("os.stat", counting(os.stat)), mock.patch("os.lstat", counting(os.lstat)):
            self.listed()
        self.assertEqual(looked, [], "a listed output's file is not looked at again")
        # A file put in the other's place is a new version: probed again.
        outputs.add_bytes(picture_png("second", 1, 60, 20), "img_redone.png", {"mode": "image"})
        self.assertEqual(self.listed()["img_redone.png"][1:], (60, 20))

    def listed(self):
        media = self.ok(self.srv.get("/api/fiskarel/media"))["media"]
        return {m["name"]: (m["type"], m["width"], m["height"]) for m in media}

    def test_uploads_are_imported_under_names_of_ours(self):
        data = make_video(self.srv.root / "drop.mp4", seconds=1).read_bytes()
        raw, ctype = multipart(files={"files": ("..\\..\\evil/My Holiday.mp4", data, "video/mp4")})
        item = self.ok(self.srv.request("POST", "/api/fiskarel/import-media", raw=raw, content_type=ctype))["media"][0]
        self.assertEqual(item["name"], "My Holiday.mp4")
        self.assertTrue(item["path"].startswith(str(self.srv.data_dir / "uploads")), item["path"])
        self.assertNotIn("evil", item["path"])
        self.assertIn(item, self.ok(self.srv.get("/api/fiskarel/media"))["media"])
        self.assertEqual(self.ok(self.srv.post("/api/fiskarel/import", {"path": item["path"]})), item)

        upload = self.ok(self.srv.upload("/api/upload/video", "x.mp4", data, "video/mp4"))
        imported = self.ok(self.srv.post("/api/fiskarel/import", {"path": upload["path"]}))
        self.assertEqual(imported["type"], "video")
        listed = self.ok(self.srv.get("/api/fiskarel/media"))["media"]
        self.assertIn(imported["path"], [m["path"] for m in listed])
        # A listed file imports as itself.
        self.assertEqual(
            self.ok(self.srv.post("/api/fiskarel/import", {"path": self.path("img_still.png")})),
            self.media["img_still.png"],
        )

    def test_files_the_server_does_not_list_are_refused(self):
        for path in paths_not_given_out(self.srv, "vid_clip_a.mp4", "../../etc/passwd", "uploads/../settings.json"):
            with self.subTest(path=path):
                self.assertIn(self.srv.post("/api/fiskarel/import", {"path": path}).status, (400, 404))
        listed = self.ok(self.srv.get("/api/fiskarel/media"))["media"]
        raw, ctype = multipart(files={"file": ("notes.txt", b"just text", "text/plain")})
        refused = self.srv.request("POST", "/api/fiskarel/import-media", raw=raw, content_type=ctype)
        self.assertEqual(refused.status, 400)
        self.assertIn("notes.txt", refused.json()["detail"])
        self.assertEqual(self.ok(self.srv.get("/api/fiskarel/media"))["media"], listed)

    def test_a_mixed_import_keeps_the_media_and_names_what_it_skipped(self):
        raw, ctype = multipart(
            files={
                "files": ("clip.mp4", make_video(self.srv.root / "ok.mp4", 1).read_bytes(), "video/mp4"),
                "file": ("notes.txt", b"just text", "text/plain"),
            }
        )
        answer = self.ok(self.srv.request("POST", "/api/fiskarel/import-media", raw=raw, content_type=ctype))
        self.assertEqual([m["name"] for m in answer["media"]], ["clip.mp4"])
        self.assertEqual(answer["skipped"], [{"name": "notes.txt", "reason": "not media this server reads"}])
        self.assertIn(answer["media"][0], self.ok(self.srv.get("/api/fiskarel/media"))["media"])


class RenderTest(EditorCase):
    def test_three_clips_with_a_transition_make_the_planned_film(self):
        clips = [
            clip(self.path("vid_clip_a.mp4"), 0.0, 1.0),
            clip(self.path("vid_clip_b.mp4"), 0.25, 0.5, speed=2.0),
            clip(self.path("img_still.png"), 0.0, 1.0),
        ]
        audio = {
            "a1": {"source": self.path("vid_clip_a.mp4"), "volume": 1, "fade_in": 0, "fade_out": 0},
            "a2": {"source": self.path("aud_tone.wav"), "volume": 0.5, "fade_in": 0, "fade_out": 0},
        }
        overlay = {"rendered_png": self.path("img_still.png"), "start": 0.5, "end": 1.5, "x": "(W-w)/2", "y": "(H-h)/2"}
        body = {
            "manifest": manifest(clips, [transition("wipe-left", 0.25)], audio, [overlay]),
            "output_path": "Film.mp4",
        }
        started = self.export(body)
        self.assertIn(started["status"], ("queued", "running"))
        final, seen = self.finish(started["job_id"])
        self.assertEqual(final["status"], "done", final)
        self.assertEqual(final["progress"], 100)
        progress = [s["progress"] for s in seen]
        self.assertEqual(progress, sorted(progress))

        film = self.srv.app.outputs.path_of(final["output"]["filename"])
        self.assertEqual(film.name, "Film.mp4")
        info = probe(film)
        expected = 1.0 + 0.5 + 1.0  # the transition lies over its cut: the film keeps the timeline's length
        streams = {s["codec_type"]: s for s in info["streams"]}
        self.assertEqual(
            (streams["video"]["codec_name"], streams["video"]["width"], streams["video"]["height"]), ("h264", 320, 240)
        )
        self.assertEqual(streams["audio"]["codec_name"], "aac")
        self.assertAlmostEqual(float(info["format"]["duration"]), expected, delta=1 / FPS)
        self.assertAlmostEqual(float(streams["video"]["duration"]), expected, delta=1 / FPS)

        # The same name again is a second film beside the first, never over it.
        again, _ = self.finish(self.export(body)["job_id"])
        self.assertEqual(again["output"]["filename"], "Film_2.mp4")

    def test_trims_and_speeds_pick_the_source_frames(self):
        source = self.srv.app.outputs.path_of("vid_clip_a.mp4")
        body = manifest([clip(self.path("vid_clip_a.mp4"), 0.5, 0.5, speed=2.0)], width=160, height=120)
        body["output"]["crf"] = 12
        final, _ = self.finish(self.export({"manifest": body})["job_id"])
        self.assertEqual(final["status"], "done", final)
        film = self.srv.app.outputs.path_of(final["output"]["filename"])
        for at in (0.125, 0.375):
            with self.subTest(at=at):
                shown = gray_frame(film, at)
                self.assertLess(
                    difference(shown, gray_frame(source, 0.5 + 2 * at)),
                    difference(shown, gray_frame(source, 0.5 + at)) / 2,
                )

    def test_a_luma_matte_changes_the_light_parts_first(self):
        made = {}
        for name, source in (
            ("img_red.png", "color=red"),
            ("img_blue.png", "color=blue"),
            ("img_matte.png", "gradients=c0=black:c1=white:x0=0:y0=60:x1=159:y1=60:nb_colors=2"),
        ):
            made[name] = lavfi(self.srv.root / name, f"{source}:s=160x120", "-frames:v", "1")
            self.srv.app.outputs.add(made[name], name, {"mode": "image"})
        media = {m["name"]: m["path"] for m in self.ok(self.srv.get("/api/fiskarel/media"))["media"]}
        wipe = {
            "type": "luma-matte",
            "duration": 0.5,
            "luma_matte_path": media["img_matte.png"],
            "from_clip": 0,
            "to_clip": 1,
        }
        body = manifest([clip(media["img_red.png"], 0, 1), clip(media["img_blue.png"], 0, 1)], [wipe])
        final, _ = self.finish(self.export({"manifest": body})["job_id"])
        self.assertEqual(final["status"], "done", final)
        film = self.srv.app.outputs.path_of(final["output"]["filename"])
        # Halfway through the overlap: the light (right) half shows the second clip, the dark half the first.
        left, right = [raw_frame(film, "-vf", f"crop=iw/4:ih:{x}:0,scale=1:1", seek="1.0") for x in ("0", "iw*3/4")]
        self.assertGreater(left[0], left[2])
        self.assertGreater(right[2], right[0])
        self.assertAlmostEqual(float(probe(film)["format"]["duration"]), 2.0, delta=1 / FPS)

    def test_later_beds_duck_under_the_first(self):
        for name, expr, seconds in (
            ("aud_lead.wav", "0.9*sin(2*PI*880*t)", 1.5),
            ("aud_bed.wav", "0.3*sin(2*PI*220*t)", 3),
        ):
            made = lavfi(self.srv.root / name, f"aevalsrc={expr}:s=48000:d={seconds}")
            self.srv.app.outputs.add(made, name, {"mode": "harnoval"})
        media = {m["name"]: m["path"] for m in self.ok(self.srv.get("/api/fiskarel/media"))["media"]}
        beds = {
            "a1": {"source": media["aud_lead.wav"], "volume": 1, "fade_in": 0, "fade_out": 0},
            "a2": {"source": media["aud_bed.wav"], "volume": 1, "fade_in": 0, "fade_out": 0},
        }
        final, _ = self.finish(
            self.export({"manifest": manifest([clip(self.path("img_still.png"), 0, 3)], audio=beds)})["job_id"]
        )
        self.assertEqual(final["status"], "done", final)
        film = self.srv.app.outputs.path_of(final["output"]["filename"])

        def bed_level(start, seconds):
            """The mean level of the bed's own tone, in dB."""
            return mean_volume(film, start, seconds, "bandpass=f=220:width_type=h:w=60,volumedetect")

        # While the lead sounds the bed is well below its level once the lead has stopped.
        self.assertGreater(bed_level(2.2, 0.6) - bed_level(0.6, 0.6), 6)

    def test_cuts_and_a_silent_timeline(self):
        clips = [clip(self.path("vid_clip_b.mp4"), 0.0, 0.5), clip(self.path("vid_clip_b.mp4"), 1.0, 0.5)]
        final, _ = self.finish(self.export({"manifest": manifest(clips)})["job_id"])
        self.assertEqual(final["status"], "done", final)
        info = probe(self.srv.app.outputs.path_of(final["output"]["filename"]))
        self.assertEqual([s["codec_type"] for s in info["streams"]], ["video"])
        self.assertAlmostEqual(float(info["format"]["duration"]), 1.0, delta=1 / FPS)

    def test_a_render_is_cancelled_while_it_waits_or_runs(self):
        long = manifest([clip(self.path("img_still.png"), 0, 600)], width=1280, height=720, preset="veryslow")
        running = self.export({"manifest": long, "output_path": "long.mp4"})["job_id"]
        waiting = self.export({"manifest": long, "output_path": "later.mp4"})["job_id"]
        wait_for(
            lambda: self.ok(self.srv.get(f"/api/fiskarel/export/{running}"))["progress"] > 0, what="the render to start"
        )
        self.assertEqual(self.ok(self.srv.get(f"/api/fiskarel/export/{waiting}"))["status"], "queued")
        self.ok(self.srv.post(f"/api/fiskarel/export/{waiting}/cancel"))
        self.assertEqual(self.ok(self.srv.get(f"/api/fiskarel/export/{waiting}"))["status"], "error")
        self.ok(self.srv.post(f"/api/fiskarel/export/{running}/cancel"))
        for job in (running, waiting):
            final, _ = self.finish(job)
            self.assertEqual((final["status"], final["error"]), ("error", "Export cancelled"))
        self.assertEqual(self.srv.post(f"/api/fiskarel/export/{running}/cancel").status, 409)
        names = [o["filename"] for o in self.ok(self.srv.get("/api/outputs"))["outputs"]]
        self.assertFalse({"long.mp4", "later.mp4"} & set(names))
        wait_for(lambda: not list((self.srv.data_dir / "tmp").glob("job-*")), what="the render's folder to go")
        self.assertEqual(ffmpeg_children(), [])

    def test_a_render_over_its_memory_bound_fails_with_the_reason(self):
        # A bound that lets ffmpeg start (its libraries take about 270 MiB) but not hold the
        # frames of a full-HD film through its graph and encoder.
        clips = [clip(self.path("vid_clip_a.mp4"), 0.0, 1.0), clip(self.path("img_still.png"), 0, 1.0)]
        with mock.patch.object(pixel_bounds, "FLOOR_BYTES", 300 * MIB), mock.patch.object(
            pixel_bounds, "BYTES_PER_PIXEL", 0
        ), mock.patch.object(pixel_bounds, "INPUT_BYTES", 0):
            body = {"manifest": manifest(clips, width=1920, height=1080), "output_path": "bounded.mp4"}
            final, _ = self.finish(self.export(body)["job_id"])
        self.assertEqual(final["status"], "error", final)
        self.assertRegex(
            final["error"], r"^The work needed more than the 300 MiB of memory this server gives one operation"
        )
        self.assertNotIn("ffmpeg", final["error"], "the reason, not ffmpeg's own text")
        names = [o["filename"] for o in self.ok(self.srv.get("/api/outputs"))["outputs"]]
        self.assertNotIn("bounded.mp4", names, "nothing kept")
        wait_for(lambda: not list((self.srv.data_dir / "tmp").glob("job-*")), what="the render's folder to go")
        self.assertEqual(ffmpeg_children(), [])

    def test_names_and_paths_from_the_page_are_refused_before_anything_runs(self):
        good = [clip(self.path("vid_clip_a.mp4"), 0, 0.5), clip(self.path("vid_clip_b.mp4"), 0, 0.5)]
        outside = str(Path(self.path("vid_clip_a.mp4")).parent.parent / "vid_clip_a.mp4")

        def with_clip_source(source):
            return manifest([clip(source, 0, 0.5)])

        def with_output(**changes):
            body = manifest(good)
            body["output"].update(changes)
            return body

        cases = {
            "output_path climbing out": ({"manifest": manifest(good), "output_path": "../evil.mp4"}),
            "output_path absolute": ({"manifest": manifest(good), "output_path": "/tmp/evil.mp4"}),
            "output_path with a drive": ({"manifest": manifest(good), "output_path": "C:\\evil.mp4"}),
            "output_path in a folder": ({"manifest": manifest(good), "output_path": "sub/evil.mp4"}),
            "output_path hidden": ({"manifest": manifest(good), "output_path": ".evil.mp4"}),
            "output_path not a film": ({"manifest": manifest(good), "output_path": "evil.sh"}),
            "output_path with a newline": ({"manifest": manifest(good), "output_path": "a\nb.mp4"}),
            "source of the system": ({"manifest": with_clip_source("/etc/passwd")}),
            "source beside the outputs": ({"manifest": with_clip_source(outside)}),
            "source by reference": ({"manifest": with_clip_source("generations/vid_clip_a.mp4")}),
            "source not a picture": ({"manifest": with_clip_source(self.path("aud_tone.wav"))}),
            "transition into the graph": ({"manifest": manifest(good, [transition("fade,drawtext=text=x")])}),
            "transition by its xfade name": ({"manifest": manifest(good, [transition("wipeleft")])}),
            "transition as a number": ({"manifest": manifest(good, [transition(3)])}),
            "more transitions than junctions": ({"manifest": manifest(good, [transition("fade")] * 2)}),
            "luma matte outside": (
                {"manifest": manifest(good, [{"type": "luma-matte", "duration": 0.5, "luma_matte_path": "/etc/hosts"}])}
            ),
            "overlay x expression": (
                {
                    "manifest": manifest(
                        good,
                        overlays=[
                            {
                                "rendered_png": self.path("img_still.png"),
                                "start": 0,
                                "end": 1,
                                "x": "0[x];movie=/etc/passwd",
                                "y": "(H-h)/2",
                            }
                        ],
                    )
                }
            ),
            "overlay picture outside": (
                {
                    "manifest": manifest(
                        good,
                        overlays=[{"rendered_png": "/etc/hosts", "start": 0, "end": 1, "x": "(W-w)/2", "y": "(H-h)/2"}],
                    )
                }
            ),
            "title alignment into the graph": ({"manifest": manifest(good, overlays=[title(align="left:x=0")])}),
            "title stroke colour by name": ({"manifest": manifest(good, overlays=[title(stroke_color="red")])}),
            "title padding below zero": ({"manifest": manifest(good, overlays=[title(padding=-4)])}),
            "title shadow blur as text": ({"manifest": manifest(good, overlays=[title(shadow_blur="4px")])}),
            "subtitle alignment": (
                {"manifest": {**manifest(good), "subtitles": [], "subtitle_style": {"align": "middle"}}}
            ),
            "audio bed outside": ({"manifest": manifest(good, audio={"a1": {"source": "/dev/zero", "volume": 1}})}),
            "audio bed key": ({"manifest": manifest(good, audio={"a4": {"source": self.path("aud_tone.wav")}})}),
            "codec": ({"manifest": with_output(codec="libx264 -f lavfi")}),
            "preset": ({"manifest": with_output(preset="medium -x264opts")}),
            "size as text": ({"manifest": with_output(width="320:flags=x")}),
            "frame rate": ({"manifest": with_output(fps=0)}),
            "speed": ({"manifest": manifest([clip(self.path("vid_clip_a.mp4"), 0, 0.5, speed=0)])}),
            "no picture clips": ({"manifest": manifest([])}),
        }
        before = {o["filename"] for o in self.ok(self.srv.get("/api/outputs"))["outputs"]}
        for name, body in cases.items():
            with self.subTest(name):
                answer = self.srv.post("/api/fiskarel/export", body)
                self.assertEqual(answer.status, 400, answer.body[:200])
                self.assertTrue(answer.json()["detail"])
        self.assertEqual({o["filename"] for o in self.ok(self.srv.get("/api/outputs"))["outputs"]}, before)
        self.assertFalse((self.srv.root / "evil.mp4").exists())


class PlanTest(unittest.TestCase):
    """Frame counts of the plan: whole frames, within half a frame of the manifest's length."""

    def plan(self, lengths, transitions):
        found = {f"/m/{n}.mp4": Path(f"/m/{n}.mp4") for n in range(len(lengths))}
        body = manifest([clip(f"/m/{n}.mp4", 0, s) for n, s in enumerate(lengths)], transitions)
        return plan_render(body, ".mp4", found.get)

    def test_frames_and_transitions(self):
        cases = [
            # (clip lengths, transitions, frames per clip, frames of each transition, (tail, lead) of each clip)
            ([1.0, 1.0, 1.0], [transition("fade", 0.5, after=1)], [24, 24, 24], [12], [(0, 0), (6, 0), (0, 6)]),
            ([0.1, 0.1, 0.1], [], [2, 3, 2], [], [(0, 0)] * 3),  # rounded along the sum
            ([1.0, 0.25], [transition("wipe-up", 2.0)], [24, 6], [6], [(3, 0), (0, 3)]),  # shortened to fit
            ([1.0, 1.0], [transition("radial", 0.01)], [24, 24], [], [(0, 0)] * 2),  # under a frame: a cut
            ([0.01], [], [1], [], [(0, 0)]),  # never an empty clip
        ]
        for lengths, transitions, frames, joins, ends in cases:
            with self.subTest(lengths=lengths, transitions=transitions):
                plan = self.plan(lengths, transitions)
                self.assertEqual([c.frames for c in plan.v1], frames)
                self.assertEqual([j.frames for j in plan.junctions], joins)
                self.assertEqual([(c.tail, c.lead) for c in plan.v1], ends)
                if min(lengths) >= 1 / FPS:
                    self.assertLessEqual(abs(plan.seconds - sum(lengths)), 0.5 / FPS + 1e-9)

    def test_unknown_media_is_refused(self):
        with self.assertRaises(HttpError) as caught:
            plan_render(manifest([clip("/m/0.mp4", 0, 1)]), ".mp4", lambda path: None)
        self.assertEqual(caught.exception.status, 400)

    def test_large_frames_render_in_parts_that_fit_the_pixel_budget(self):
        found = {f"/m/{n}.mp4": Path(f"/m/{n}.mp4") for n in range(30)}
        clips = [clip(f"/m/{n}.mp4", 0, 0.5) for n in range(30)]
        # (output size, budget in megapixels as on a machine of that memory, most clips a part takes)
        cases = [((1280, 720), 800, 24), ((3840, 2160), 800, 4), ((3840, 2160), 400, 1)]
        for (width, height), budget, most in cases:
            with self.subTest(size=(width, height), budget=budget), tempfile.TemporaryDirectory() as folder:
                plan = plan_render(manifest(clips, width=width, height=height), ".mp4", found.get)
                with mock.patch.object(pixel_bounds, "budget_megapixels", return_value=budget):
                    runs = render.commands(plan, Path(folder), "film.mp4")
                parts = [args for args, _ in runs if args[-1].startswith("part")]
                self.assertEqual(len(parts), -(-30 // most))
                for args in parts:
                    work = pixel_bounds.video_work((width, height), inputs=args.count("-i"))
                    self.assertLessEqual(work.megapixels, budget, "a part the budget would refuse")


def gray_frame(path: Path, at: float) -> bytes:
    return raw_frame(path, seek=f"{at:.4f}", pix_fmt="gray")


def difference(a: bytes, b: bytes) -> float:
    return sum(abs(x - y) for x, y in zip(a, b)) / max(1, len(a))


def ffmpeg_children():
    """ffmpeg processes this test process started that are still running."""
    found = []
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)
            name = fields[0].split("(", 1)[1]
            ppid = int(fields[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        if ppid == os.getpid() and name == "ffmpeg" and fields[1].split()[0] != "Z":
            found.append(stat.parent.name)
    return found


if __name__ == "__main__":
    unittest.main()
