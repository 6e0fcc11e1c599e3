"""The built page at the server's root: index without caching, hashed assets, app routes."""
import unittest

from pelmar.tests.support import LiveServer, LiveServerCase


class PageTest(LiveServerCase):
    def test_paths(self):
        rows = [
            ("/", 200, "text/html; charset=utf-8", "no-cache", b"Ostrelo"),
            ("/index.html", 200, "text/html; charset=utf-8", "no-cache", b"Ostrelo"),
            ("/gallery", 200, "text/html; charset=utf-8", "no-cache", b"Ostrelo"),
            ("/assets/index-abc123.js", 200, "text/javascript; charset=utf-8", "immutable", b"studio"),
            ("/assets/missing.js", 404, "application/json", None, b"detail"),
            ("/favicon.ico", 404, "application/json", None, b"detail"),
        ]
        for path, status, ctype, cache, body in rows:
            with self.subTest(path):
                answer = self.srv.get(path, headers={"Origin": self.srv.origin})
                self.assertEqual(answer.status, status)
                self.assertEqual(answer.headers["content-type"], ctype)
                if cache:
                    self.assertIn(cache, answer.headers["cache-control"])
                self.assertIn(body, answer.body)
                self.assertEqual(answer.headers.get("access-control-allow-origin"), self.srv.origin)

    def test_head_and_writes(self):
        head = self.srv.request("HEAD", "/index.html")
        self.assertEqual((head.status, head.body), (200, b""))
        self.assertGreater(int(head.headers["content-length"]), 0)
        self.assertEqual(self.srv.post("/index.html", {}).status, 405)

    def test_missing_build_is_explained(self):
        srv = LiveServer(dist_dir=self.srv.root / "no-dist")
        self.addCleanup(srv.close)
        answer = srv.get("/")
        self.assertEqual(answer.status, 503)
        self.assertIn("make build", answer.json()["detail"])


if __name__ == "__main__":
    unittest.main()
