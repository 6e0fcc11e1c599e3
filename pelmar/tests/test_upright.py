"""A camera's portrait photo, stored wide with an EXIF orientation, stands upright in every
route that reads a picture's size or hands it to ffmpeg: what each writes is read back with
ffprobe or decoded."""
import base64
import shutil
import struct
import tempfile
import unittest
from pathlib import Path

from pelmar.media.png import decode_png, png_size
from pelmar.media.upright import orientation, upright_size
from pelmar.tests.support import LiveJobsCase, ffmpeg, lavfi, mean_rgb, probe, raw_frame

STORED = (400, 200)  # as the sensor saw it; turned a quarter by 5 to 8
# Where the stored picture's top-left mark lands once it stands upright.
MARK_LANDS = {1: "tl", 2: "tr", 3: "br", 4: "bl", 5: "tl", 6: "tr", 7: "br", 8: "bl"}


def with_orientation(jpeg: bytes, value: int) -> bytes:
    """The JPEG with an EXIF segment holding only its orientation (big-endian, as cameras write)."""
    tiff = b"MM\x00*" + struct.pack(">IH", 8, 1) + struct.pack(">HHIHH", 0x0112, 3, 1, value, 0) + bytes(4)
    body = b"Exif\x00\x00" + tiff
    return jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body + jpeg[2:]


def photo(value: int) -> bytes:
    """A red 400x200 JPEG with a blue mark in its top-left corner, tagged `value`."""
    made = ffmpeg(
        "-f", "lavfi", "-i", "color=c=red:s=400x200,drawbox=x=0:y=0:w=100:h=50:color=blue:t=fill",
        "-frames:v", "1", "-q:v", "2", "-f", "image2pipe", "-c:v", "mjpeg", "-",
    ).stdout  # fmt: skip
    return with_orientation(made, value)


def size_of(path: Path):
    video = probe(path)["video"]
    return video["width"], video["height"]


def decoded_size(path: Path):
    """The size of the picture ffmpeg decodes from a file (ffprobe tells the stored one)."""
    return png_size(ffmpeg("-i", str(path), "-frames:v", "1", "-f", "image2pipe", "-c:v", "png", "-").stdout)


class OrientationTest(unittest.TestCase):
    def test_every_orientation_reads_as_ffmpeg_decodes_it(self):
        # ffmpeg's input turns a JPEG upright by its tag; the sizes the server reads must agree.
        folder = Path(tempfile.mkdtemp(prefix="pelmar-upright-"))
        self.addCleanup(shutil.rmtree, folder, True)
        for value, corner in MARK_LANDS.items():
            with self.subTest(orientation=value):
                data = photo(value)
                self.assertEqual(orientation(data), value)
                picture = folder / f"o{value}.jpg"
                picture.write_bytes(data)
                width, height = upright_size(data)
                self.assertEqual(decoded_size(picture), (width, height))
                self.assertEqual((width, height), STORED if value < 5 else STORED[::-1])
                x = 10 if corner[1] == "l" else width - 14
                y = 10 if corner[0] == "t" else height - 14
                blue = mean_rgb(raw_frame(picture, "-vf", f"format=rgb24,crop=4:4:{x}:{y}"))[2]
                self.assertGreater(blue, 150, f"the mark lands {corner}")

    def test_pictures_without_a_tag_stand_as_stored(self):
        plain = photo(6)[:2] + photo(6)[2 + 2 + 2 + 6 + 26 :]  # the EXIF segment taken out again
        for label, data in (("no EXIF", plain), ("a PNG", b"\x89PNG\r\n\x1a\n"), ("a tag out of range", photo(9))):
            with self.subTest(label):
                self.assertEqual(orientation(data), 1)


class UprightRoutesTest(LiveJobsCase):
    def upload(self, data: bytes, name="portrait.jpg") -> dict:
        answer = self.srv.upload("/api/upload/image", name, data, "image/jpeg")
        self.assertEqual(answer.status, 200, answer.body)
        return answer.json()

    def test_each_route_makes_what_it_makes_upright(self):
        def animate(value):
            source = self.upload(photo(value))["filename"]
            done = self.run_job("/api/queue/video", {"source_image_id": source, "duration": 1, "fps": 8})
            return size_of(self.output_path(done["video_url"]))

        def animate_last_frame(value):
            first, last = self.upload(photo(value))["filename"], self.upload(photo(value))["filename"]
            body = {"source_image_id": first, "last_frame_image_id": last, "duration": 1, "fps": 8}
            video = self.output_path(self.run_job("/api/queue/video", body)["video_url"])
            return size_of(video)

        def picture_answer(path, body):
            answer = self.srv.post(path, body)
            self.assertEqual(answer.status, 200, answer.body[:300])
            return decode_png(base64.b64decode(answer.json()["result_b64"]))[:2]

        def face_swap(value):
            face = base64.b64encode(photo(1)).decode()
            body = {"target_image": base64.b64encode(photo(value)).decode(), "source_face": face, "swap_all": True}
            return picture_answer("/api/brisquel/face-swap", body)

        def upscale(value):
            return picture_answer("/api/brisquel/upscale", {"image_b64": base64.b64encode(photo(value)).decode()})

        def retouch_load(value):
            answer = self.srv.post("/api/brisquel/load", {"filename": self.upload(photo(value))["filename"]})
            return decode_png(base64.b64decode(answer.json()["image_b64"]))[:2]

        def editor_still(value):
            answer = self.srv.upload("/api/fiskarel/import-media", "still.jpg", photo(value), "image/jpeg")
            self.assertEqual(answer.status, 200, answer.body)
            item = answer.json()["media"][0]
            return item["width"], item["height"]

        # (route, what it makes, scale of the upright picture it must show)
        rows = [
            ("animate's first frame", animate, None),
            ("animate's first and last frames", animate_last_frame, None),
            ("face swap", face_swap, 1),
            ("enhance's upscale", upscale, 4.8),  # to 1920 on the long side
            ("retouch's load", retouch_load, 1),
            ("the editor's still", editor_still, 1),
        ]
        for label, make, scale in rows:
            for value in (6, 3, 5, 8):
                with self.subTest(label, orientation=value):
                    width, height = make(value)
                    portrait = value >= 5
                    self.assertEqual(height > width, portrait, (width, height))
                    if scale is not None:
                        upright = STORED[::-1] if portrait else STORED
                        self.assertEqual((width, height), (round(upright[0] * scale), round(upright[1] * scale)))

    def test_retexture_lays_the_reference_upright_over_the_video(self):
        clip = lavfi(self.srv.root / "blue.mp4", "color=c=blue:s=640x480:d=1:r=12", "-pix_fmt", "yuv420p")
        video = self.srv.upload("/api/upload/video", "blue.mp4", clip.read_bytes(), "video/mp4").json()
        reference = self.upload(photo(6))["filename"]
        body = {"video_path": video["filename"], "prompt": "portrait", "ref_image_path": reference}
        out = self.output_path(self.run_job("/api/lofte-edit/queue", body)["video_url"])
        # The reference is laid 160 wide in the top right corner: upright, it reaches 320 down.
        below = mean_rgb(raw_frame(out, "-vf", "crop=8:8:540:280"))
        self.assertGreater(below[0], 150, below)
        self.assertLess(below[2], 100, below)


if __name__ == "__main__":
    unittest.main()
