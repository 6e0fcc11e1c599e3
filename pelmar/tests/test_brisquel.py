"""Retouch against a live server: every operation answers a real PNG of the size the page
expects, geometry keeps the picture's own pixels, masks and transparency are honoured, the
look-up tables read as the page reads them, and names stay inside the studio's folders."""
import base64
import math
import struct
import subprocess
import unittest
import zlib

from pelmar.media.picture import picture_png
from pelmar.media.picture_check import PictureLimits
from pelmar.media.png import SIGNATURE, decode_png, encode_png
from pelmar.tests.support import LiveServer, LiveServerCase

W, H = 45, 33  # odd on both sides, so no operation may round to even sizes


def b64(data: bytes) -> str:
    return base64.b64encode(data).decode("ascii")


def rgba_of(png: bytes):
    """(width, height, RGBA bytes) of a PNG, grey and RGB widened to RGBA."""
    w, h, ch, px = decode_png(png)
    if ch == 4:
        return w, h, px
    out = bytearray()
    for i in range(0, len(px), ch):
        out += (px[i : i + 1] * 3 if ch == 1 else px[i : i + 3]) + b"\xff"
    return w, h, bytes(out)


def raw_rgba(png: bytes) -> bytes:
    """RGBA bytes of a large picture, decoded by ffmpeg (the pure reader is slow at this size)."""
    return subprocess.run(
        ["ffmpeg", "-loglevel", "error", "-f", "png_pipe", "-i", "-", "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
        input=png,
        capture_output=True,
        check=True,
        timeout=60,
    ).stdout


def pixel(rgba: bytes, width: int, x: int, y: int):
    i = (y * width + x) * 4
    return tuple(rgba[i : i + 4])


def page_mask(width: int, height: int, painted) -> bytes:
    """A mask as the page paints it: the accent colour, opaque where `painted(x, y)`, and
    transparent black elsewhere."""
    px = bytearray()
    for y in range(height):
        for x in range(width):
            px += bytes((106, 175, 130, 255)) if painted(x, y) else bytes(4)
    return encode_png(width, height, bytes(px), 4)


def with_cleared(png: bytes, columns) -> bytes:
    """The picture with these columns fully transparent."""
    w, h, px = rgba_of(png)
    out = bytearray(px)
    for y in range(h):
        for x in columns:
            out[(y * w + x) * 4 + 3] = 0
    return encode_png(w, h, bytes(out), 4)


def parse_cube(text: str):
    """The page's reading of a .cube file: rows are lines whose first three tokens are
    finite numbers; the size must be 2..256 and the rows at least N³."""
    size, rows = None, []
    for line in (raw.strip() for raw in text.split("\n")):
        if not line or line.startswith("#") or line.startswith("TITLE"):
            continue
        if line.startswith("LUT_1D_SIZE"):
            raise ValueError("1-D table")
        if line.startswith("LUT_3D_SIZE"):
            size = int(line.split()[1])
            continue
        tokens = line.split()
        try:
            values = [float(t) for t in tokens[:3]]
        except ValueError:
            continue
        if len(values) == 3 and all(math.isfinite(v) for v in values):
            rows.append(tuple(values))
    if size is None or not 2 <= size <= 256 or len(rows) < size**3:
        raise ValueError(f"bad table: size {size}, {len(rows)} rows")
    return size, rows


def huge_png_header(width: int, height: int) -> bytes:
    """The first bytes of a PNG that claims a size; nothing after its header."""
    body = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return SIGNATURE + struct.pack(">I", 13) + b"IHDR" + body + struct.pack(">I", zlib.crc32(b"IHDR" + body))


class RetouchCase(LiveServerCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.picture = picture_png("retouch fixture", 3, W, H)
        cls.w, cls.h, cls.pixels = rgba_of(cls.picture)

    def post_ok(self, path, body):
        answer = self.srv.post(path, body)
        self.assertEqual(answer.status, 200, answer.body[:300])
        return answer.json()

    def result(self, path, body, field="result_b64"):
        return rgba_of(base64.b64decode(self.post_ok(path, body)[field]))


class OperationsTest(RetouchCase):
    def test_every_operation_answers_a_transformed_png_of_its_size(self):
        pic = b64(self.picture)
        common = {"seed": 4, "model": "quality", "prompt": ""}
        # (label, path, body, expected size, whether the picture itself may stay unchanged)
        rows = [
            (
                "edit",
                "/api/brisquel/edit",
                {"image_b64": pic, "mask_b64": None, "instruction": "warmer", **common},
                (W, H),
            ),
            (
                "edit with a mask",
                "/api/brisquel/edit",
                {
                    "image_b64": pic,
                    "instruction": "sky",
                    **common,
                    "mask_b64": b64(page_mask(W, H, lambda x, y: x > 20)),
                },
                (W, H),
            ),
            (
                "restyle",
                "/api/brisquel/restyle",
                {"image_b64": pic, "style_key": "sepia", "strength": 1, **common},
                (W, H),
            ),
            ("background removal", "/api/brisquel/remove-bg", {"image": pic}, (W, H)),
            (
                "reframe to 16:9",
                "/api/brisquel/reframe",
                {"image_b64": pic, "target_ar": "16:9", "offset_x": 300, "offset_y": 0, **common},
                (1280, 720),
            ),
            (
                "reframe to 9:21",
                "/api/brisquel/reframe",
                {"image_b64": pic, "target_ar": "9:21", "offset_x": 0, "offset_y": 500, **common},
                (544, 1280),
            ),
            (
                "reframe to an unknown aspect",
                "/api/brisquel/reframe",
                {"image_b64": pic, "target_ar": "5:4", "offset_x": 0, "offset_y": 0, **common},
                (1024, 1024),
            ),
            ("extend left", "/api/brisquel/zoom-out", {"image_b64": pic, "direction": "left", **common}, (W + 12, H)),
            ("extend up", "/api/brisquel/zoom-out", {"image_b64": pic, "direction": "up", **common}, (W, H + 8)),
            ("zoom out 2.5x", "/api/brisquel/zoom-scale", {"image_b64": pic, "factor": 2.5, **common}, (W, H)),
            ("upscale to HD", "/api/brisquel/upscale", {"image_b64": pic, "target": "HD"}, (1920, round(H * 1920 / W))),
            ("enhance", "/api/brisquel/enhance", {"image_b64": pic, "strength": 6, "seed": 1}, (W, H)),
            (
                "multi-reference on the picture",
                "/api/brisquel/multi-ref",
                {"image_b64": pic, "reference_b64s": [pic, pic], "instruction": "pair", "strength": 0.55, **common},
                (W, H),
            ),
            (
                "multi-reference from nothing",
                "/api/brisquel/multi-ref",
                {"image_b64": None, "reference_b64s": [pic], "instruction": "a scene", "strength": 0.55, **common},
                (1024, 1024),
            ),
            (
                "face swap",
                "/api/brisquel/face-swap",
                {
                    "target_image": pic,
                    "source_face": b64(picture_png("face", 9, 40, 40)),
                    "target_face_index": 0,
                    "swap_all": False,
                    "backend": "facefusion",
                    "model_key": "accuracy",
                    "swap_weight": 0.9,
                    "enhancer_blend": 95,
                    "enhancer_enabled": True,
                },
                (W, H),
            ),
        ]
        outputs = set()
        for label, path, body, size in rows:
            with self.subTest(label):
                answer = self.post_ok(path, body)
                w, h, px = rgba_of(base64.b64decode(answer["result_b64"]))
                self.assertEqual((w, h), size)
                if size == (W, H):
                    self.assertNotEqual(px, self.pixels, "the picture came back unchanged")
                if "filename" in answer:
                    outputs.add(answer["filename"])
        listed = {o["filename"]: o for o in self.srv.get("/api/outputs").json()["outputs"]}
        for name in outputs:
            with self.subTest(output=name):
                self.assertEqual((listed[name]["mode"], listed[name]["type"]), ("brisquel", "image"))

    def test_extending_keeps_the_picture_pixel_for_pixel(self):
        """The source lands unscaled in the grown canvas: its colours must not pass through a
        subsampled format on the way."""
        for direction, (dx, dy) in (("left", (12, 0)), ("up", (0, 8)), ("right", (0, 0)), ("down", (0, 0))):
            with self.subTest(direction):
                w, _, px = self.result(
                    "/api/brisquel/zoom-out", {"image_b64": b64(self.picture), "direction": direction, "seed": 1}
                )
                inner = [pixel(px, w, x + dx, y + dy)[:3] for y in range(H) for x in range(W)]
                self.assertEqual(inner, [pixel(self.pixels, W, x, y)[:3] for y in range(H) for x in range(W)])

    def test_reframe_places_the_source_at_its_offsets(self):
        """A 1280x320 source fits 2:1 (1280x640) unscaled, so its rows land whole at the offset,
        which is held inside the frame."""
        source = picture_png("wide", 2, 1280, 320)
        own = raw_rgba(source)
        row = 1280 * 4
        for sent, placed in ((100, 100), (0, 0), (320, 320), (-50, 0), (5000, 320)):
            with self.subTest(offset_y=sent):
                answer = self.post_ok(
                    "/api/brisquel/reframe",
                    {"image_b64": b64(source), "target_ar": "2:1", "offset_x": 0, "offset_y": sent, "seed": 1},
                )
                out = raw_rgba(base64.b64decode(answer["result_b64"]))
                self.assertEqual(len(out), 1280 * 640 * 4)
                self.assertEqual(out[placed * row : (placed + 320) * row], own)

    def test_face_swap_changes_the_face_box_only(self):
        picture = picture_png("two people", 5, 120, 64)  # wide enough for the stand-in's second face
        faces = self.post_ok("/api/brisquel/detect-faces", {"image": b64(picture)})["faces"]
        self.assertEqual([f["index"] for f in faces], [0, 1])
        for face in faces:
            self.assertTrue(base64.b64decode(face["thumbnail_b64"]).startswith(b"\xff\xd8"), "a JPEG thumbnail")
        _, _, before = rgba_of(picture)
        for swap_all, index, touched in ((False, 1, [1]), (True, 0, [0, 1])):
            with self.subTest(swap_all=swap_all):
                w, h, after = self.result(
                    "/api/brisquel/face-swap",
                    {
                        "target_image": b64(picture),
                        "source_face": b64(picture_png("face", 2, 30, 30)),
                        "target_face_index": index,
                        "swap_all": swap_all,
                        "swap_weight": 1,
                    },
                )
                boxes = [faces[i]["box"] for i in touched]

                def inside(x, y):
                    return any(bx <= x < bx + s and by <= y < by + s for bx, by, s, _ in boxes)

                changed = {
                    (x, y) for y in range(h) for x in range(w) if pixel(after, w, x, y) != pixel(before, w, x, y)
                }
                self.assertTrue(changed)
                self.assertEqual({p for p in changed if not inside(*p)}, set())

    def test_faces_of_a_picture_too_small_to_hold_one(self):
        tiny = b64(picture_png("tiny", 1, 20, 20))
        self.assertEqual(self.post_ok("/api/brisquel/detect-faces", {"image": tiny})["faces"], [])
        answer = self.srv.post(
            "/api/brisquel/face-swap",
            {"target_image": tiny, "source_face": tiny, "target_face_index": 0, "swap_all": True},
        )
        self.assertEqual((answer.status, answer.json()["detail"]), (400, "No faces detected"))


class MaskTest(RetouchCase):
    def test_the_edit_changes_the_masked_area_only(self):
        half = W // 2
        # (label, mask): each marks the columns left of `half`
        rows = [
            ("the page's mask, by its alpha", page_mask(W, H, lambda x, y: x < half)),
            ("a mask of another size, resampled", page_mask(W * 2, H * 2, lambda x, y: x < half * 2)),
            (
                "a grey mask without alpha, by its brightness",
                encode_png(W, H, bytes(255 if x < half else 0 for y in range(H) for x in range(W)), 1),
            ),
        ]
        for label, mask in rows:
            with self.subTest(label):
                w, _, px = self.result(
                    "/api/brisquel/edit",
                    {"image_b64": b64(self.picture), "mask_b64": b64(mask), "instruction": "recolour", "seed": 8},
                )
                changed = {
                    x for y in range(H) for x in range(W) if pixel(px, w, x, y)[:3] != pixel(self.pixels, W, x, y)[:3]
                }
                # Resampling softens the mask's edge by a column at most.
                self.assertTrue(changed and max(changed) <= half, sorted(changed))
                self.assertGreater(len(changed), half - 3)

    def test_transparency_survives_every_later_edit(self):
        clear = with_cleared(self.picture, range(10))
        pic = b64(clear)
        rows = [
            ("edit", "/api/brisquel/edit", {"image_b64": pic, "instruction": "warmer", "seed": 2}),
            (
                "edit with a mask",
                "/api/brisquel/edit",
                {
                    "image_b64": pic,
                    "instruction": "warmer",
                    "seed": 2,
                    "mask_b64": b64(page_mask(W, H, lambda x, y: True)),
                },
            ),
            ("restyle", "/api/brisquel/restyle", {"image_b64": pic, "style_key": "pop_art"}),
            ("enhance", "/api/brisquel/enhance", {"image_b64": pic}),
            (
                "face swap",
                "/api/brisquel/face-swap",
                {"target_image": pic, "source_face": b64(self.picture), "target_face_index": 0},
            ),
        ]
        for label, path, body in rows:
            with self.subTest(label):
                w, h, px = self.result(path, body)
                self.assertEqual(pixel(px, w, 0, 0)[3], 0, "a cleared pixel came back")
                if label.startswith("edit"):
                    self.assertEqual(px[3::4], rgba_of(clear)[2][3::4])

    def test_background_removal_clears_round_the_subject_and_keeps_what_was_cleared(self):
        w, h, px = self.result("/api/brisquel/remove-bg", {"image": b64(with_cleared(self.picture, [22]))})

        def alpha(x, y):
            return pixel(px, w, x, y)[3]

        self.assertEqual([alpha(0, 0), alpha(W - 1, H - 1), alpha(W // 2, 0)], [0, 0, 0], "outside the subject")
        self.assertEqual([alpha(21, 16), alpha(23, 16)], [255, 255], "the subject")
        self.assertEqual(alpha(22, 16), 0, "a column erased before")
        self.assertEqual(pixel(px, w, 21, 16)[:3], pixel(self.pixels, W, 21, 16)[:3])


class SmartSelectTest(RetouchCase):
    def test_the_mask_has_the_picture_size_and_left_out_points_win(self):
        picture = b64(picture_png("select", 1, 301, 199))
        # (label, points, labels, expected selection at (150, 100) and at (40, 40))
        rows = [
            ("a point to keep", [[150, 100]], [1], True, False),
            ("a point left out after it", [[150, 100], [150, 100]], [1, 0], False, False),
            ("a point left out before it", [[150, 100], [150, 100]], [0, 1], False, False),
            ("two points to keep", [[150, 100], [40, 40]], [1, 1], True, True),
        ]
        for label, points, labels, centre, corner in rows:
            with self.subTest(label):
                w, h, px = self.result(
                    "/api/brisquel/smart-select",
                    {"image_b64": picture, "points": points, "point_labels": labels},
                    "mask_b64",
                )
                self.assertEqual((w, h), (301, 199))
                self.assertEqual(pixel(px, w, 150, 100)[0] > 127, centre)
                self.assertEqual(pixel(px, w, 40, 40)[0] > 127, corner)


class LookUpTableTest(RetouchCase):
    def test_every_listed_table_reads_as_the_page_reads_it(self):
        luts = self.srv.get("/api/brisquel/luts").json()["luts"]
        sizes = {}
        for entry in luts:
            with self.subTest(entry["key"]):
                self.assertTrue(entry["label"])
                answer = self.srv.get(f"/api/brisquel/luts/{entry['key']}")
                self.assertEqual(answer.status, 200)
                self.assertTrue(answer.headers["content-type"].startswith("text/plain"))
                size, rows = parse_cube(answer.body.decode("utf-8"))
                self.assertEqual(len(rows), size**3)
                self.assertTrue(all(0 <= v <= 1 for row in rows for v in row))
                sizes[entry["key"]] = (size, rows)
        self.assertEqual({size for size, _ in sizes.values()}, {17, 33})
        # Red changes fastest: the second row is one red step up from black.
        size, rows = sizes["warm_sunset"]
        self.assertAlmostEqual(rows[1][0], 1 / (size - 1) * 1.12 + 0.03, places=5)
        self.assertAlmostEqual(rows[size][1], 1 / (size - 1) * 1.02, places=5)
        self.assertTrue(all(r == g == b for r, g, b in sizes["mono_silver"][1]))

    def test_tables_of_the_lut_folder_and_hostile_keys(self):
        folder = self.srv.data_dir / "luts"
        folder.mkdir(exist_ok=True)
        lines = "".join(f"{r} {g} {b}\n" for b in (0, 1) for g in (0, 1) for r in (0, 1))
        table = f'TITLE "Mine"\nLUT_3D_SIZE 2\n{lines}'
        (folder / "my_look.cube").write_text(table)
        (folder / "Shouting.cube").write_text(table)  # not a key the page can name
        (self.srv.data_dir / "settings.json").write_text("{}")
        keys = [e["key"] for e in self.srv.get("/api/brisquel/luts").json()["luts"]]
        self.assertIn("my_look", keys)
        self.assertNotIn("Shouting", keys)
        self.assertEqual(self.srv.get("/api/brisquel/luts/my_look").body.decode(), table)
        # (label, key as sent, status)
        rows = [
            ("parent folder", "..%2Fsettings", 400),
            ("dotted", "..", 400),
            ("absolute", "%2Fetc%2Fpasswd", 400),
            ("with its extension", "my_look.cube", 400),
            ("upper case", "Shouting", 400),
            ("a backslash", "..%5Csettings", 400),
            ("a missing table", "nothing_here", 404),
            ("an encoded nul", "my_look%00", 400),
        ]
        for label, key, status in rows:
            with self.subTest(label):
                self.assertEqual(self.srv.get(f"/api/brisquel/luts/{key}").status, status)

    def test_a_table_file_larger_than_a_256_point_table_needs_is_refused_unread(self):
        folder = self.srv.data_dir / "luts"
        folder.mkdir(exist_ok=True)
        huge = folder / "huge_look.cube"
        self.addCleanup(huge.unlink)
        with huge.open("wb") as f:
            f.write(b"LUT_3D_SIZE 2\n")
            f.truncate(800 * 1024 * 1024)  # sparse: no disk is spent on it
        answer = self.srv.get("/api/brisquel/luts/huge_look")
        self.assertEqual(answer.status, 413)
        self.assertIn("256-point table", answer.json()["detail"])
        self.assertIn("800 MiB", answer.json()["detail"])


class LoadAndSaveTest(RetouchCase):
    def test_load_answers_the_stored_picture_as_png(self):
        self.srv.app.outputs.add_bytes(self.picture, "img_load_1.png", {"mode": "image"})
        jpeg = base64.b64decode(
            self.post_ok("/api/brisquel/detect-faces", {"image": b64(self.picture)})["faces"][0]["thumbnail_b64"]
        )
        self.srv.app.outputs.add_bytes(jpeg, "img_load_2.jpg", {"mode": "image"})
        for name, size in (
            ("img_load_1.png", (W, H)),
            ("generations/img_load_1.png", (W, H)),
            ("img_load_2.jpg", (96, 96)),
        ):
            with self.subTest(name):
                w, h, px = self.result("/api/brisquel/load", {"filename": name}, "image_b64")
                self.assertEqual((w, h), size)
                if name.endswith(".png"):
                    self.assertEqual(px, self.pixels)

    def test_hostile_names_reach_nothing(self):
        (self.srv.data_dir / "settings.json").write_text("{}")
        # (name, status when the picture is read from it, status when it is only the saved edit's source)
        rows = [
            (name, 400, 400)
            for name in (
                "../settings.json",
                "/etc/hosts",
                "generations/../../settings.json",
                "uploads/../settings.json",
                "C:\\Windows\\win.ini",
                "..\\settings.json",
                "voices/../../settings.json",
                "\x00.png",
                "generations/",
            )
        ]
        rows.append(("settings.json", 404, 200))  # a file of the data folder, but no output or upload
        for name, read, source in rows:
            calls = [
                ("/api/brisquel/load", {"filename": name}, read),
                ("/api/brisquel/upscale", {"source_filename": name, "target": "HD"}, read),
                ("/api/brisquel/save", {"image_b64": b64(self.picture), "source_filename": name}, source),
            ]
            for path, body, status in calls:
                with self.subTest(path=path, name=name):
                    answer = self.srv.post(path, body)
                    self.assertEqual(answer.status, status, answer.body[:200])
                    if status == 200:
                        saved = self.post_ok("/api/brisquel/load", {"filename": answer.json()["filename"]})
                        self.assertEqual(
                            base64.b64decode(saved["image_b64"]), self.picture, "the edit itself is what was saved"
                        )

    def test_save_keeps_the_edit_even_when_its_source_is_gone(self):
        self.srv.app.outputs.add_bytes(self.picture, "img_gone_1.png", {"mode": "image"})
        self.assertEqual(self.srv.request("DELETE", "/api/outputs/img_gone_1.png").status, 200)
        saved = self.post_ok(
            "/api/brisquel/save",
            {"image_b64": b64(self.picture), "source_filename": "img_gone_1.png", "instruction": "final"},
        )["filename"]
        record = next(o for o in self.srv.get("/api/outputs").json()["outputs"] if o["filename"] == saved)
        self.assertEqual((record["mode"], record["type"]), ("brisquel", "image"))
        w, h, px = self.result("/api/brisquel/load", {"filename": saved}, "image_b64")
        self.assertEqual(px, self.pixels)

    def test_uploads_and_sent_pictures_must_be_real_and_within_limits(self):
        upload = self.srv.upload("/api/brisquel/upload", "photo.png", self.picture, "image/png")
        self.assertEqual(upload.status, 200)
        self.assertEqual(rgba_of(base64.b64decode(upload.json()["image_b64"]))[2], self.pixels)
        # (label, bytes, status)
        rows = [
            ("text named as a picture", b"not a picture at all", 400),
            ("a picture cut short", self.picture[: len(self.picture) // 2], 400),
            ("a picture claiming 20000x20000", huge_png_header(20000, 20000), 413),
        ]
        for label, data, status in rows:
            with self.subTest(label):
                self.assertEqual(self.srv.upload("/api/brisquel/upload", "photo.png", data, "image/png").status, status)
                self.assertEqual(
                    self.srv.post("/api/brisquel/edit", {"image_b64": b64(data), "instruction": "x"}).status, status
                )


class ResultLimitTest(unittest.TestCase):
    def test_a_result_grown_past_the_limits_is_refused(self):
        srv = LiveServer(picture_limits=PictureLimits(max_side=50, max_pixels=2500))
        try:
            pic = b64(picture_png("limit", 1, W, H))
            grown = srv.post("/api/brisquel/zoom-out", {"image_b64": pic, "direction": "left"})
            self.assertEqual(grown.status, 413, grown.body[:200])
            self.assertEqual(srv.get("/api/outputs").json()["outputs"], [], "nothing kept")
            self.assertEqual(srv.post("/api/brisquel/zoom-out", {"image_b64": pic, "direction": "up"}).status, 200)
        finally:
            srv.close()


if __name__ == "__main__":
    unittest.main()
