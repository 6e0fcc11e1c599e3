"""The server's small parts on their own: ranges, names, PNG, sniffing, the hub."""
import re
import socket
import struct
import tempfile
import threading
import time
import unittest
import zlib
from pathlib import Path

from pelmar.catalog.civitai import style_key
from pelmar.events import KEEPALIVE, EventHub
from pelmar.jobs.markers import OOM_ERROR, failure_for
from pelmar.media.picture_check import (
    PictureError,
    PictureFacts,
    PictureLimits,
    PictureTooLarge,
    check_picture,
    picture_size,
)
from pelmar.media.png import decode_png, encode_png
from pelmar.media.sniff import sniff
from pelmar.store.names import split_reference
from pelmar.tests.support import ffmpeg, lavfi, raw_frame
from pelmar.web.files import parse_range
from pelmar.web.router import HttpError, Router


class RangeTest(unittest.TestCase):
    def test_table(self):
        rows = [
            (None, ("full", 0, 99)),
            ("bytes=0-9", ("partial", 0, 9)),
            ("bytes=90-", ("partial", 90, 99)),
            ("bytes=-5", ("partial", 95, 99)),
            ("bytes=-500", ("partial", 0, 99)),
            ("bytes=50-500", ("partial", 50, 99)),
            ("bytes=100-", ("unsatisfiable", 0, 0)),
            ("bytes=9-3", ("unsatisfiable", 0, 0)),
            ("bytes=-0", ("unsatisfiable", 0, 0)),
            ("bytes=0-1,5-6", ("full", 0, 99)),
            ("items=0-1", ("full", 0, 99)),
            ("bytes=-", ("full", 0, 99)),
        ]
        for header, expected in rows:
            with self.subTest(header):
                self.assertEqual(parse_range(header, 100), expected)


class ReferenceTest(unittest.TestCase):
    def test_accepted_and_refused(self):
        ok = [
            ("x.png", ("", "x.png")),
            ("generations/vid_1.mp4", ("generations", "vid_1.mp4")),
            ("uploads/up_1.wav", ("uploads", "up_1.wav")),
            ("up_abc", ("", "up_abc")),
        ]
        for ref, expected in ok:
            with self.subTest(ref):
                self.assertEqual(split_reference(ref), expected)
        for ref in [
            "",
            "..",
            "../x.png",
            "a/../b.png",
            "/etc/passwd",
            "C:\\x.png",
            "c:x.png",
            "a/b/c.png",
            "uploads/.hidden",
            "x\x00.png",
            "uploads/",
            "%2e%2e",
            5,
            None,
            "a" * 400,
        ]:
            with self.subTest(repr(ref)), self.assertRaises(HttpError):
                split_reference(ref)

    def test_router_keeps_encoded_slashes_inside_a_piece(self):
        router = Router()
        router.add("GET", "/api/outputs/{name}", lambda req: None)
        _, params = router.match("GET", "/api/outputs/a%2Fb.png")
        self.assertEqual(params, {"name": "a/b.png"})
        for path, status in [("/api/outputs/a/b.png", 404), ("/api/nothing", 404)]:
            with self.subTest(path), self.assertRaises(HttpError) as err:
                router.match("GET", path)
            self.assertEqual(err.exception.status, status)
        with self.assertRaises(HttpError) as err:
            router.match("POST", "/api/outputs/x.png")
        self.assertEqual(err.exception.status, 405)


class StyleKeyTest(unittest.TestCase):
    def test_matches_the_page_rule(self):
        rows = [
            ("Ink Style!", "custom_ink_style_"),
            ("ink style?", "custom_ink_style_"),
            ("ABC 123", "custom_abc_123"),
            ("a" * 100, "custom_" + "a" * 80),
            ("café", "custom_caf_"),
            ("😀x", "custom___x"),
        ]
        for name, key in rows:
            with self.subTest(name):
                self.assertEqual(style_key(name), key)


class PictureTest(unittest.TestCase):
    def test_round_trip(self):
        pixels = bytes(range(256)) * 3 * 4
        for channels in (1, 3, 4):
            with self.subTest(channels):
                w = 256 * 3 * 4 // channels // 4
                png = encode_png(w, 4, pixels, channels)
                self.assertEqual(decode_png(png), (w, 4, channels, pixels))

    def test_decodes_filtered_pictures_of_another_encoder(self):
        """ffmpeg's PNG encoder uses every row filter; raw frames of the same picture are the truth."""
        with tempfile.TemporaryDirectory() as tmp:
            png, raw = Path(tmp) / "t.png", Path(tmp) / "t.rgb"
            src = ["-f", "lavfi", "-i", "testsrc2=size=38x22:duration=0.1", "-frames:v", "1"]
            for args in (
                ["-pred", "mixed", "-pix_fmt", "rgb24", str(png)],
                ["-f", "rawvideo", "-pix_fmt", "rgb24", str(raw)],
            ):
                ffmpeg(*src, *args)
            data = png.read_bytes()
            self.assertEqual(decode_png(data), (38, 22, 3, raw.read_bytes()))
            self.assertEqual(picture_size(data), (38, 22))
            damaged = bytearray(data)
            damaged[40] ^= 0xFF
            with self.assertRaises(ValueError):
                decode_png(bytes(damaged))

    def test_sizes_and_kinds_of_other_formats(self):
        with tempfile.TemporaryDirectory() as tmp:
            for ext, kind in [(".jpg", "image"), (".gif", "image"), (".webp", "image")]:
                with self.subTest(ext):
                    path = Path(tmp) / ("p" + ext)
                    lavfi(path, "testsrc=size=50x30:duration=0.1", "-frames:v", "1")
                    data = path.read_bytes()
                    self.assertEqual(sniff(data), (kind, ext))
                    self.assertEqual(picture_size(data), (50, 30))
        for head, expected in [
            (b"RIFF\0\0\0\0WAVEfmt ", ("audio", ".wav")),
            (b"\0\0\0\x18ftypisom", ("video", ".mp4")),
            (b"\0\0\0\x18ftypM4A ", ("audio", ".m4a")),
            (b"\x1a\x45\xdf\xa3", ("webm", ".webm")),
            (b"ID3\x04", ("audio", ".mp3")),
            (b"<svg xmlns=", None),
            (b"MZ\x90\0", None),
        ]:
            with self.subTest(head):
                self.assertEqual(sniff(head), expected)


class PictureCheckTest(unittest.TestCase):
    """Sound pictures of every layout an encoder writes pass whole; the limits hold at their edge."""

    def test_every_layout_an_encoder_writes_passes_with_its_size(self):
        layouts = [
            ("rgb24.png", ["-pix_fmt", "rgb24", "-pred", "mixed"]),
            ("rgba.png", ["-pix_fmt", "rgba"]),
            ("gray.png", ["-pix_fmt", "gray"]),
            ("pal8.png", ["-pix_fmt", "pal8"]),
            ("rgb48.png", ["-pix_fmt", "rgb48be"]),
            ("mono.png", ["-pix_fmt", "monob"]),
            ("ya8.png", ["-pix_fmt", "ya8"]),
            ("gray16.png", ["-pix_fmt", "gray16be"]),
            ("baseline.jpg", []),
            ("still.gif", []),
            ("lossy.webp", []),
            ("lossless.webp", ["-lossless", "1"]),
            ("alpha.webp", ["-pix_fmt", "yuva420p"]),
        ]
        moving = [("moving.gif", []), ("moving.webp", ["-loop", "0"])]
        with tempfile.TemporaryDirectory() as tmp:
            for name, args in layouts + moving:
                with self.subTest(name):
                    path = Path(tmp) / name
                    frames = ["-t", "0.3"] if (name, args) in moving else ["-frames:v", "1"]
                    lavfi(path, "testsrc2=size=50x30:rate=10", *frames, *args)
                    facts = check_picture(path.read_bytes(), PictureLimits())
                    self.assertEqual((facts.width, facts.height), (50, 30))

    def test_an_interlaced_png_passes_and_one_byte_short_does_not(self):
        # 3 x 3 grey in its seven interlace passes: 1x1, 1x1, 2x1, 1x2 and 3x1 pixels (15 filtered bytes).
        rows = b"\x00\x10" + b"\x00\x20" + b"\x00\x30\x40" + b"\x00\x50\x00\x60" + b"\x00\x70\x80\x90"

        def interlaced(raw):
            def chunk(kind, body):
                return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

            return (
                b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", 3, 3, 8, 0, 0, 0, 1))
                + chunk(b"IDAT", zlib.compress(raw))
                + chunk(b"IEND", b"")
            )

        with tempfile.TemporaryDirectory() as tmp:
            path = Path(tmp) / "i.png"
            path.write_bytes(interlaced(rows))
            decoded = raw_frame(path, pix_fmt="gray")
            self.assertEqual(len(decoded), 9, "the fixture is a picture another decoder reads")
        self.assertEqual(check_picture(interlaced(rows), PictureLimits()), PictureFacts("png", 3, 3))
        with self.assertRaises(PictureError):
            check_picture(interlaced(rows[:-1]), PictureLimits())

    def test_limits_at_their_edge(self):
        limits = PictureLimits(max_side=64, max_pixels=1000)
        for (w, h), passes in [
            ((64, 8), True),
            ((65, 8), False),
            ((40, 25), True),
            ((40, 26), False),
            ((1, 64), True),
            ((1, 65), False),
        ]:
            with self.subTest(size=(w, h)):
                png = encode_png(w, h, bytes(w * h * 3))
                if passes:
                    self.assertEqual(check_picture(png, limits).width, w)
                else:
                    with self.assertRaises(PictureTooLarge):
                        check_picture(png, limits)


class MarkerTest(unittest.TestCase):
    def test_table(self):
        rows = [
            (["a cat"], None),
            (["x [[fail:Model missing]] y"], "Model missing"),
            (["[[fail:]]"], "Generation failed"),
            ([None, "ok", "b [[oom]]"], OOM_ERROR),
            ([5, "[[fail:first]] [[oom]]"], OOM_ERROR),
        ]
        for texts, expected in rows:
            with self.subTest(texts):
                self.assertEqual(failure_for(texts), expected)


class HubTest(unittest.TestCase):
    def pair(self, hub, rcvbuf=None):
        ours, theirs = socket.socketpair()
        if rcvbuf:
            theirs.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
            ours.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, rcvbuf)
        hub.attach(ours, b"hello\n\n")
        self.addCleanup(theirs.close)
        return theirs

    def test_a_reader_that_stops_reading_is_dropped_without_holding_anyone(self):
        hub = EventHub(backlog_bytes=64 * 1024, keepalive_seconds=30)
        self.addCleanup(hub.close_all)
        stalled, fast = self.pair(hub, rcvbuf=4096), self.pair(hub)
        got = bytearray()

        def read():
            fast.settimeout(60)
            while b'"n":199,' not in got or not got.endswith(b"\n\n"):
                chunk = fast.recv(65536)
                if not chunk:
                    return
                got.extend(chunk)

        reader = threading.Thread(target=read)
        reader.start()
        started = time.monotonic()
        for i in range(200):
            hub.publish("item_updated", {"n": i, "pad": "x" * 2000})
            time.sleep(0.0005)
        # A publish that waited for the stalled reader would wait for good; this bound only
        # has to tell that from a slow machine.
        self.assertLess(time.monotonic() - started, 30.0, "publishing never waits for a reader")
        reader.join(60)
        numbers = [int(m) for m in re.findall(rb'"n":(\d+)', got)]
        self.assertEqual(numbers, list(range(200)), "every message, in order")
        self.assertEqual(hub.client_count(), 1, "the stalled reader was closed")
        stalled.settimeout(5)
        received = b""
        while True:
            chunk = stalled.recv(65536)
            if not chunk:
                break
            received += chunk
        self.assertTrue(received.startswith(b"hello"), "it got what fitted, then the end of the stream")

    def test_keepalive_and_a_vanished_client(self):
        hub = EventHub(keepalive_seconds=0.1)
        self.addCleanup(hub.close_all)
        client = self.pair(hub)
        client.settimeout(5)
        seen = b""
        while KEEPALIVE not in seen:
            seen += client.recv(1024)
        client.close()
        deadline = time.monotonic() + 5
        while hub.client_count() and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertEqual(hub.client_count(), 0)


if __name__ == "__main__":
    unittest.main()
