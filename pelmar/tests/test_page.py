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

    def test_links_and_dots_reach_only_the_built_page(self):
        dist, outside = self.srv.dist_dir, self.srv.root / "outside"
        outside.mkdir(exist_ok=True)
        (outside / "secret.js").write_text("secret")
        (dist / "assets" / "out.js").symlink_to(outside / "secret.js")
        (dist / "elsewhere").symlink_to(outside)
        (dist / "assets" / "home.html").symlink_to(dist / "index.html")
        rows = [
            ("/assets/out.js", 404, None),
            ("/elsewhere/secret.js", 404, None),
            ("/assets/%2e%2e/%2e%2e/outside/secret.js", 404, None),
            ("/assets/home.html", 200, b"Ostrelo"),  # a link that stays inside
            ("/assets/%2e%2e/index.html", 200, b"Ostrelo"),
        ]
        for path, status, body in rows:
            with self.subTest(path):
                answer = self.srv.get(path)
                self.assertEqual(answer.status, status)
                self.assertNotIn(b"secret", answer.body)
                if body:
                    self.assertIn(body, answer.body)
        dotted = self.srv.get("/assets/%2e%2e/index.html")
        self.assertEqual(dotted.headers["cache-control"], "no-cache", "the rule of where it leads, not of assets/")

    def test_a_file_larger_than_one_write_and_its_ranges(self):
        data = bytes(range(256)) * 2500  # 640,000 bytes: three parts of 256 KiB
        (self.srv.dist_dir / "assets" / "big-abc.js").write_bytes(data)
        size = len(data)
        for header, status, (first, last) in [
            (None, 200, (0, size - 1)),
            ("bytes=262100-262200", 206, (262100, 262200)),
            ("bytes=-300000", 206, (size - 300000, size - 1)),
            (f"bytes={size}-", 416, (0, -1)),
        ]:
            with self.subTest(header):
                answer = self.srv.get("/assets/big-abc.js", headers={"Range": header} if header else {})
                self.assertEqual(answer.status, status)
                self.assertEqual(answer.body, data[first : last + 1] if status != 416 else b"")
                self.assertEqual(int(answer.headers["content-length"]), len(answer.body))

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
