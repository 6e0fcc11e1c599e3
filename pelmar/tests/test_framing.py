"""Where a request's body ends: a request whose framing can be read two ways is refused and
its connection closed, so no part of its body ever runs as a request of its own."""
import json
import socket
import unittest

from pelmar.media.picture import picture_png
from pelmar.tests.support import LiveServerCase, multipart, read_to_end
from pelmar.web.policy import CLIENT_HEADER, CLIENT_VALUE


class RequestFramingTest(LiveServerCase):
    def smuggled_projects(self):
        listed = self.srv.get("/api/fiskarel/projects").json()["projects"]
        return [p for p in listed if p["name"] == "SMUGGLED"]

    def test_a_body_that_can_be_read_two_ways_is_refused_and_never_runs(self):
        host = self.srv.host_header
        hidden = json.dumps({"name": "SMUGGLED", "data": None})
        # A whole second request, hidden in the first one's body.
        second = (
            f"POST /api/fiskarel/projects HTTP/1.1\r\nHost: {host}\r\n{CLIENT_HEADER}: {CLIENT_VALUE}\r\n"
            f"Content-Type: application/json\r\nContent-Length: {len(hidden)}\r\n\r\n{hidden}"
        )
        body = "{}" + second
        # (label, framing headers, words of the reason)
        rows = [
            ("two different lengths", f"Content-Length: 2\r\nContent-Length: {len(body)}", "Conflicting"),
            ("two lengths in one field", f"Content-Length: 2, {len(body)}", "Conflicting"),
            ("a length with a sign", "Content-Length: +2", "Bad Content-Length"),
            ("a length with a blank inside", "Content-Length: 2 0", "Bad Content-Length"),
            ("chunked beside a length", "Transfer-Encoding: chunked\r\nContent-Length: 2", "Transfer-Encoding"),
            ("a blank before the colon", f"Content-Length : {len(body)}", "Malformed"),
        ]
        for label, framing, reason in rows:
            with self.subTest(label):
                sock = self.srv.connect()
                self.addCleanup(sock.close)
                sock.sendall(
                    (
                        f"POST /api/settings HTTP/1.1\r\nHost: {host}\r\n{CLIENT_HEADER}: {CLIENT_VALUE}\r\n"
                        f"Content-Type: application/json\r\n{framing}\r\n\r\n{body}"
                    ).encode()
                )
                answer = read_to_end(sock)  # the server closes: one answer and no more
                self.assertTrue(answer.startswith(b"HTTP/1.1 400 "), answer[:200])
                self.assertEqual(answer.count(b"HTTP/1.1 "), 1, answer)
                self.assertIn(b"Connection: close", answer)
                self.assertIn(reason, json.loads(answer.partition(b"\r\n\r\n")[2])["detail"])
                self.assertEqual(self.smuggled_projects(), [])
        self.assertEqual(self.srv.get("/api/app-status").status, 200)

    def test_heads_two_readers_could_read_two_ways_are_refused(self):
        host = self.srv.host_header
        hidden = json.dumps({"name": "SMUGGLED", "data": None})
        second = (
            f"POST /api/fiskarel/projects HTTP/1.1\r\nHost: {host}\r\n{CLIENT_HEADER}: {CLIENT_VALUE}\r\n"
            f"Content-Type: application/json\r\nContent-Length: {len(hidden)}\r\n\r\n{hidden}"
        )
        own = f"Host: {host}\r\n{CLIENT_HEADER}: {CLIENT_VALUE}\r\n"
        # (label, the request with the hidden one after it, status, words of the reason)
        rows = [
            ("a bare CR hiding a length", f"POST /api/settings HTTP/1.1\r\n{own}Content-Type: application/json\r\n"
             f"X-A: b\rContent-Length: {len(second)}\r\n\r\n{second}", 400, "bare CR"),
            ("a NUL in a value", f"GET /api/app-status HTTP/1.1\r\n{own}X-A: b\x00c\r\n\r\n{second}", 400, "control"),
            ("an empty Transfer-Encoding before chunked on a GET", f"GET /api/app-status HTTP/1.1\r\n{own}"
             f"Transfer-Encoding: \r\nTransfer-Encoding: chunked\r\n\r\n{second}", 411, "Chunked"),
            ("two Host fields", f"GET /api/app-status HTTP/1.1\r\n{own}Host: evil.example\r\n\r\n{second}",
             400, "Host"),
            ("an absolute target naming another host",
             f"GET http://evil.example/api/app-status HTTP/1.1\r\n{own}\r\n{second}", 400, "another host"),
            ("a head of 1.2 MB", f"GET /api/app-status HTTP/1.1\r\n{own}"
             + "".join(f"X-Pad-{i}: {'p' * 60000}\r\n" for i in range(20)) + f"\r\n{second}", 431, "too large"),
        ]  # fmt: skip
        for label, request, status, reason in rows:
            with self.subTest(label):
                sock = self.srv.connect()
                self.addCleanup(sock.close)
                sock.sendall(request.encode("latin-1"))
                answer = read_to_end(sock)  # the server closes: one answer and no more
                self.assertTrue(answer.startswith(f"HTTP/1.1 {status} ".encode()), answer[:200])
                self.assertEqual(answer.count(b"HTTP/1.1 "), 1, answer[:400])
                self.assertIn(b"Connection: close", answer)
                self.assertIn(reason, json.loads(answer.partition(b"\r\n\r\n")[2])["detail"])
                self.assertEqual(self.smuggled_projects(), [])
        self.assertEqual(self.srv.get("/api/app-status").status, 200)

    def test_a_body_over_its_limit_is_refused_before_the_client_sends_it(self):
        """A client that waits to be asked for its body (Expect: 100-continue) is told no at
        once when the body is over the route's limit, and asked when it is within."""
        sock = self.srv.connect()
        self.addCleanup(sock.close)
        head = (
            "POST {} HTTP/1.1\r\n"
            f"Host: {self.srv.host_header}\r\n{CLIENT_HEADER}: {CLIENT_VALUE}\r\n"
            "Content-Type: application/json\r\nExpect: 100-continue\r\nContent-Length: {}\r\n\r\n"
        )
        sock.sendall(head.format("/api/settings", 3 * 1024 * 1024).encode())  # over its 2 MiB
        answer = read_to_end(sock)  # the server closes once the client does not send
        self.assertTrue(answer.startswith(b"HTTP/1.1 413 "), answer[:200])
        self.assertNotIn(b"100 Continue", answer)

        body = json.dumps({"name": "Asked", "data": None}).encode()
        sock = self.srv.connect()
        self.addCleanup(sock.close)
        sock.sendall(head.format("/api/fiskarel/projects", len(body)).encode())
        asked = b""
        while b"\r\n\r\n" not in asked:
            piece = sock.recv(4096)
            self.assertTrue(piece, asked)
            asked += piece
        self.assertTrue(asked.startswith(b"HTTP/1.1 100 Continue\r\n\r\n"), asked)
        sock.sendall(body)
        sock.shutdown(socket.SHUT_WR)
        self.assertIn(b"HTTP/1.1 200 ", asked + read_to_end(sock))

    def test_a_seed_of_thousands_of_digits_gets_the_fields_own_reason(self):
        answer = self.srv.post("/api/queue/image", {"prompt": "a kite", "seed": "7" * 5000})
        self.assertEqual(answer.status, 400)
        self.assertIn("seed must be a whole number", answer.json()["detail"])

    def test_sound_framings_are_taken(self):
        body = json.dumps({"name": "Repeated", "data": None})
        upload, upload_type = multipart(files={"file": ("photo.png", picture_png("framing", 1, 8, 8), "image/png")})
        # (label, path, content type, framing headers, body)
        rows = [
            ("a length repeated with one value", "/api/fiskarel/projects", "application/json",
             f"Content-Length: {len(body)}\r\nContent-Length: {len(body)}", body.encode()),
            ("a multipart upload", "/api/upload/image", upload_type, f"Content-Length: {len(upload)}", upload),
        ]  # fmt: skip
        for label, path, content_type, framing, data in rows:
            with self.subTest(label):
                sock = self.srv.connect()
                self.addCleanup(sock.close)
                sock.sendall(
                    f"POST {path} HTTP/1.1\r\nHost: {self.srv.host_header}\r\n{CLIENT_HEADER}: {CLIENT_VALUE}\r\n"
                    f"Content-Type: {content_type}\r\n{framing}\r\nConnection: close\r\n\r\n".encode() + data
                )
                self.assertTrue(read_to_end(sock).startswith(b"HTTP/1.1 200 "))

    def test_heads_of_every_shape(self):
        host = self.srv.host_header
        body = json.dumps({"name": "Lower case", "data": None})
        # (label, the head's lines after the request line, body, status, words of the reason)
        rows = [
            ("field names in any case", [f"host: {host}", f"{CLIENT_HEADER.lower()}: {CLIENT_VALUE}",
             "content-type: application/json", f"CONTENT-LENGTH: {len(body)}"], body, 200, None),
            ("a folded field", [f"Host: {host}", f"{CLIENT_HEADER}: {CLIENT_VALUE}", "Content-Type: application/json",
             f"Content-Length: {len(body)}", "X-Note: one", "  two"], body, 200, None),
            ("a folded line first", ["  stray", f"Host: {host}"], "", 400, "Malformed"),
            ("a line that is no field", [f"Host: {host}", "no colon here"], "", 400, "Malformed"),
            ("more than 100 fields", [f"Host: {host}"] + [f"X-Many-{i}: x" for i in range(100)], "", 431, "Too many"),
            ("a field line over 64 KiB", [f"Host: {host}", "X-Long: " + "x" * 70000], "", 431, "Line too long"),
        ]  # fmt: skip
        for label, lines, data, status, reason in rows:
            with self.subTest(label):
                sock = self.srv.connect()
                self.addCleanup(sock.close)
                head = "\r\n".join(["POST /api/fiskarel/projects HTTP/1.1", *lines, "Connection: close"])
                sock.sendall(f"{head}\r\n\r\n{data}".encode())
                answer = read_to_end(sock)
                self.assertTrue(answer.startswith(f"HTTP/1.1 {status} ".encode()), answer[:200])
                if reason:
                    self.assertIn(reason, json.loads(answer.partition(b"\r\n\r\n")[2])["detail"])

    def test_a_version_we_do_not_speak_gets_a_status_line(self):
        # (request line, status)
        rows = [("GET /api/app-status HTTP/2.0", 505), ("GET /api/app-status HTTP/1.x", 400)]
        for line, status in rows:
            with self.subTest(line):
                sock = self.srv.connect()
                self.addCleanup(sock.close)
                sock.sendall(f"{line}\r\nHost: {self.srv.host_header}\r\n\r\n".encode())
                head, _, body = read_to_end(sock).partition(b"\r\n\r\n")
                self.assertTrue(head.startswith(f"HTTP/1.1 {status} ".encode()), head)
                self.assertIn("detail", json.loads(body))


if __name__ == "__main__":
    unittest.main()
