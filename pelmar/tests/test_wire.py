"""The request code on bytes alone: heads read and refused, bodies framed, forms read as they
come, answers made. No socket: a reader that gives a few bytes at a time stands in for one."""
import io
import tempfile
import unittest
import zipfile
from pathlib import Path

from pelmar.tests.support import multipart
from pelmar.web import multipart as mp
from pelmar.web import wire
from pelmar.web.router import HttpError


class Trickle(io.RawIOBase):
    """A client that sends `step` bytes at a time."""

    def __init__(self, data: bytes, step: int = 7):
        self._data, self._at, self._step = data, 0, step

    def readable(self):
        return True

    def readinto(self, buffer):
        piece = self._data[self._at : self._at + min(self._step, len(buffer))]
        buffer[: len(piece)] = piece
        self._at += len(piece)
        return len(piece)


def reader(data: bytes, step: int = 7) -> io.BufferedReader:
    return io.BufferedReader(Trickle(data, step))


def head_of(*lines: str, request: str = "GET /api/app-status HTTP/1.1") -> bytes:
    return ("\r\n".join([request, *lines]) + "\r\n\r\n").encode("latin-1")


class HeadTest(unittest.TestCase):
    def test_refused_heads(self):
        long_value = "x" * 60000
        # (label, raw head, status, words of the reason)
        rows = [
            ("a bare CR hiding a length", b"POST /a HTTP/1.1\r\nHost: h\r\nX-A: b\rContent-Length: 5\r\n\r\n",
             400, "bare CR"),
            ("a bare CR in the request line", b"GET /a\r HTTP/1.1\r\nHost: h\r\n\r\n", 400, "bare CR"),
            ("a NUL in a value", head_of("Host: h", "X-A: b\x00c"), 400, "control character"),
            ("an escape in a value", head_of("Host: h", "X-A: \x1b[2J"), 400, "control character"),
            ("a delete in a value", head_of("Host: h", "X-A: b\x7f"), 400, "control character"),
            ("two Host fields", head_of("Host: h", "Host: evil"), 400, "Host"),
            ("an absolute target naming another host", head_of("Host: h", request="GET http://evil/api/x HTTP/1.1"),
             400, "another host"),
            ("an absolute target of another scheme", head_of("Host: h", request="GET ftp://h/x HTTP/1.1"),
             400, "target"),
            ("a target that is no path", head_of("Host: h", request="GET api HTTP/1.1"), 400, "target"),
            ("a control byte in the target", head_of("Host: h", request="GET /a\x0bb HTTP/1.1"), 400, "target"),
            ("two blanks in the request line", head_of("Host: h", request="GET  /a HTTP/1.1"), 400, "syntax"),
            ("HTTP/0.9", b"GET /a\r\n\r\n", 400, "syntax"),
            ("a version we do not speak", head_of(request="GET /a HTTP/2.0"), 505, "2.0"),
            ("a version that is no number", head_of(request="GET /a HTTP/1.x"), 400, "version"),
            ("a line that is no field", head_of("Host: h", "no colon"), 400, "Malformed"),
            ("a folded line first", head_of(" folded", "Host: h"), 400, "Malformed"),
            ("a length beside an empty Transfer-Encoding", head_of("Transfer-Encoding:", "Content-Length: 3"),
             400, "Transfer-Encoding"),
            ("lengths that disagree", head_of("Content-Length: 3", "Content-Length: 4"), 400, "Conflicting"),
            ("a length with a sign", head_of("Content-Length: +3"), 400, "Bad Content-Length"),
            ("a head that ends early", b"GET /a HTTP/1.1\r\nHost: h", 400, "ended early"),
            ("more than 100 fields", head_of(*[f"X-{i}: x" for i in range(101)]), 431, "Too many"),
            ("a line over 64 KiB", head_of("X-Long: " + "x" * 70000), 431, "Line too long"),
            ("a request line over 64 KiB", head_of(request="GET /" + "a" * 70000 + " HTTP/1.1"), 414, "too long"),
            ("a whole head over its bound", head_of(*[f"X-{i}: {long_value}" for i in range(20)]), 431, "too large"),
        ]  # fmt: skip
        for label, raw, status, reason in rows:
            with self.subTest(label), self.assertRaises(wire.HeadError) as err:
                wire.read_head(reader(raw))
            self.assertEqual(err.exception.status, status, label)
            self.assertIn(reason, err.exception.reason, label)

    def test_taken_heads(self):
        # (label, raw head, what is checked: {attribute or field: value})
        rows = [
            ("names in any case, a folded value", head_of("host: h", "X-Note: one", "  two", "content-length: 3"),
             {"Host": "h", "X-Note": "one two", "length": 3, "chunked": False, "keep_alive": True}),
            ("a bare LF ends a line", b"GET /a?b=1 HTTP/1.1\nHost: h\n\n", {"path": "/a", "query": "b=1"}),
            ("a tab and high bytes in a value", head_of("Host: h", "X-A: a\tb \xe9"), {"X-A": "a\tb \xe9"}),
            ("blank lines before the request", b"\r\n" + head_of("Host: h"), {"path": "/api/app-status"}),
            ("a length repeated with one value", head_of("Content-Length: 4", "Content-Length: 4, 4"), {"length": 4}),
            ("a length past every limit", head_of("Content-Length: " + "9" * 5000), {"length": 10**18}),
            ("an empty Transfer-Encoding is present", head_of("Transfer-Encoding:", "Transfer-Encoding: chunked"),
             {"chunked": True}),
            ("an absolute target naming its own host", head_of("Host: H:1", request="GET http://h:1/api/x?y HTTP/1.1"),
             {"path": "/api/x", "query": "y", "Host": "H:1"}),
            ("an absolute target without Host", head_of(request="GET http://h:1 HTTP/1.1"),
             {"path": "/", "Host": "h:1"}),
            ("a target of two slashes", head_of(request="GET //evil/x HTTP/1.1"), {"path": "/evil/x"}),
            ("HTTP/1.0 closes unless asked", head_of(request="GET / HTTP/1.0"), {"keep_alive": False}),
            ("HTTP/1.0 kept alive", head_of("Connection: Keep-Alive", request="GET / HTTP/1.0"), {"keep_alive": True}),
            ("close among options", head_of("Connection: TE, close"), {"keep_alive": False}),
            ("Expect: 100-continue", head_of("Expect: 100-Continue"), {"expects_continue": True}),
            ("Expect of HTTP/1.0 is not", head_of("Expect: 100-continue", request="GET / HTTP/1.0"),
             {"expects_continue": False}),
        ]  # fmt: skip
        for label, raw, expected in rows:
            with self.subTest(label):
                head = wire.read_head(reader(raw))
                for key, value in expected.items():
                    found = head.get(key) if key[0].isupper() else getattr(head, key)
                    self.assertEqual(found, value, f"{label}: {key}")

    def test_heads_one_after_another(self):
        raw = head_of("Host: h", "Content-Length: 2") + b"{}" + head_of("Host: h", request="GET /b HTTP/1.1")
        rfile = reader(raw, step=3)
        first = wire.read_head(rfile)
        self.assertEqual(wire.Body(rfile, first.length).read_all(), b"{}")
        self.assertEqual(wire.read_head(rfile).path, "/b")
        self.assertIsNone(wire.read_head(rfile))  # the connection ended between requests


class BodyTest(unittest.TestCase):
    def test_read_to_its_length_and_no_further(self):
        asked = []
        rfile = reader(b"0123456789NEXT", step=4)
        body = wire.Body(rfile, 10, lambda: asked.append(True))
        self.assertEqual(asked, [])  # nothing read, nothing asked
        self.assertEqual(body.read_all(), b"0123456789")
        self.assertEqual((asked, body.remaining, body.read(5)), ([True], 0, b""))
        self.assertEqual(rfile.read(), b"NEXT")

    def test_a_body_that_stops_short(self):
        with self.assertRaises(EOFError):
            wire.Body(reader(b"abc"), 10).read_all()


class AnswerTest(unittest.TestCase):
    def test_head(self):
        head = wire.answer_head(404, [("Content-Length", "2")])
        self.assertTrue(head.startswith(b"HTTP/1.1 404 Not Found\r\nServer: pelmar\r\nDate: "), head)
        self.assertTrue(head.endswith(b"\r\nContent-Length: 2\r\n\r\n"), head)
        with self.assertRaises(ValueError):
            wire.answer_head(200, [("Content-Disposition", 'attachment; filename="a\r\nSet-Cookie: x"')])

    def test_chunks_make_a_whole_zip(self):
        sent = []
        out = wire.ChunkedWriter(sent.append, size=1000)
        with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as archive:
            archive.writestr("a.txt", b"a" * 5000)
            archive.writestr("b.txt", b"b" * 10)
        out.close()
        self.assertGreaterEqual(len(sent), 3)  # pieces of about the size asked
        # Undo the chunking as a client does.
        raw, body = b"".join(sent), b""
        while True:
            size_line, _, raw = raw.partition(b"\r\n")
            size = int(size_line, 16)
            body, raw = body + raw[:size], raw[size + 2 :]
            if not size:
                break
        self.assertEqual(raw, b"")
        with zipfile.ZipFile(io.BytesIO(body)) as archive:
            self.assertIsNone(archive.testzip())
            self.assertEqual(archive.read("a.txt"), b"a" * 5000)


class MultipartTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(self.enterContext(tempfile.TemporaryDirectory()))

    def read(self, raw: bytes, content_type: str, step: int = 5):
        return mp.read_form(wire.Body(reader(raw, step), len(raw)), content_type, self.folder)

    def test_fields_and_files_whatever_the_pieces(self):
        # Bytes that look like the boundary's start, at every place a piece may end.
        tricky = b"RIFF\r\n--x\x00\r\n-" + bytes(range(256)) * 40
        body, ctype = multipart({"transcript": "hello wörld"}, {"file": ("a; b.wav", tricky, "audio/wav")})
        for step in (1, 3, 64, 70000):
            with self.subTest(step=step):
                fields, files = self.read(body, ctype, step)
                self.assertEqual(fields, {"transcript": "hello wörld"})
                upload = files["file"][0]
                self.assertEqual((upload.filename, upload.size, upload.data), ("a; b.wav", len(tricky), tricky))
                self.assertEqual(upload.path.parent, self.folder)
                mp.discard(files)
                self.assertEqual(list(self.folder.iterdir()), [])

    def test_malformed_forms_leave_no_files(self):
        body, ctype = multipart({}, {"file": ("a", b"data" * 1000, "x/y")})
        field, field_type = multipart({"note": "x" * (mp.MAX_FIELD + 10)})
        rows = [
            ("cut short", body[:-20], ctype),
            ("no boundary", body, "multipart/form-data"),
            ("foreign boundary", body, "multipart/form-data; boundary=zzz"),
            ("a field too long", field, field_type),
        ]
        for label, raw, content_type in rows:
            with self.subTest(label), self.assertRaises(HttpError) as err:
                self.read(raw, content_type, step=4096)
            self.assertEqual(err.exception.status, 400)
            self.assertEqual(list(self.folder.iterdir()), [], label)


if __name__ == "__main__":
    unittest.main()
