"""The style catalogue and the installed styles against a live server: paging by cursor,
search and sorts, downloads with their previews, the key shared by names that differ only in
case or punctuation, removal, and what survives a restart."""
import shutil
import socket
import unittest
import unittest.mock
from urllib.parse import quote, urlencode

from pelmar.catalog.civitai import CATALOGUE, PAGE_SIZE, style_key
from pelmar.routes.system import NO_CHOOSER, NO_OPENER, default_open_url, default_pick_folder
from pelmar.errors import HttpError
from pelmar.tests.support import LiveServer, LiveServerCase

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
BY_NAME = {e["name"]: e for e in CATALOGUE}


def search_path(q="", cursor="", sort="Most Downloaded", nsfw=False):
    return "/api/civitai/search?" + urlencode(
        {"q": q, "cursor": cursor, "sort": sort, "nsfw": "true" if nsfw else "false"}
    )


def download_body(entry, **changes):
    """The body the page sends for a catalogue result."""
    body = {
        k: entry[k]
        for k in (
            "download_url",
            "name",
            "trigger_words",
            "civitai_url",
            "base_model",
            "thumbnail_url",
            "sample_images",
            "description",
        )
    }
    return {**body, "strength": 1, "civitai_id": entry["id"], **changes}


class CatalogueTest(LiveServerCase):
    def search(self, **query):
        answer = self.srv.get(search_path(**query))
        self.assertEqual(answer.status, 200, answer.body)
        return answer.json()

    def all_pages(self, **query):
        """Every page of a search, followed by its cursor; the pages as answered."""
        pages = [self.search(**query)]
        while pages[-1]["hasMore"] is True:
            self.assertLess(len(pages), 50, "the cursor moves on")
            pages.append(self.search(cursor=pages[-1]["nextCursor"], **query))
        return pages

    def test_paging_walks_every_match_once_in_sort_order(self):
        sorted_by = {"Most Downloaded": "downloads", "Highest Rated": "rating", "Newest": None}
        for sort, field in sorted_by.items():
            for nsfw in (False, True):
                with self.subTest(sort=sort, nsfw=nsfw):
                    pages = self.all_pages(sort=sort, nsfw=nsfw)
                    ids = [r["id"] for p in pages for r in p["results"]]
                    expected = [e["id"] for e in CATALOGUE if nsfw or not e["nsfw"]]
                    self.assertEqual(sorted(ids), sorted(expected), "each entry once, none skipped")
                    self.assertTrue(all(p["totalCount"] == len(expected) for p in pages))
                    self.assertTrue(all(len(p["results"]) == PAGE_SIZE for p in pages[:-1]))
                    self.assertEqual((pages[-1]["hasMore"], pages[-1]["nextCursor"]), (False, ""))
                    if field:
                        values = [r[field] for p in pages for r in p["results"]]
                        self.assertEqual(values, sorted(values, reverse=True))
                    if not nsfw:
                        self.assertFalse([r for p in pages for r in p["results"] if r["nsfw"]])
        self.assertGreater(len(CATALOGUE), 200)

    def test_queries(self):
        cases = [
            # (query, names that must be among the results, each of which holds every word)
            ("ink style", {"Ink Style!", "ink style?"}),
            ("INK   Style", {"Ink Style!", "ink style?"}),
            ("kiroshi", set()),  # a creator
            ("no-such-style-anywhere", set()),
        ]
        for q, names in cases:
            with self.subTest(q):
                found = [r for p in self.all_pages(q=q, nsfw=True) for r in p["results"]]
                self.assertTrue(names <= {r["name"] for r in found})
                words = q.lower().split()
                for r in found:
                    hay = " ".join([r["name"].lower(), r["creator"].lower(), *r["tags"]])
                    self.assertTrue(all(w in hay for w in words), r["name"])
                if q == "no-such-style-anywhere":
                    self.assertEqual((found, self.search(q=q)["totalCount"]), ([], 0))

    def test_entries_carry_html_descriptions_and_local_pictures(self):
        entries = [r for p in self.all_pages(nsfw=True) for r in p["results"]]
        self.assertTrue(all("<p>" in r["description"] for r in entries))
        self.assertTrue(
            any("onerror" in r["description"] for r in entries), "hostile markup for the page to show as text"
        )
        for r in entries[:3]:
            for url in [r["thumbnail_url"], *(s["url"] for s in r["sample_images"])]:
                self.assertTrue(url.startswith("/api/civitai/thumbnails/"), url)
                self.assertTrue(self.srv.get(url).body.startswith(PNG_SIGNATURE))
            self.assertTrue(r["civitai_url"].startswith("https://"))

    def test_refused_and_failing_searches(self):
        cases = [
            ("a cursor of other digits", {"cursor": "²"}, 400, "Invalid cursor"),
            ("a negative cursor", {"cursor": "-24"}, 400, "Invalid cursor"),
            ("a cursor with a line break", {"cursor": "24\n"}, 400, "Invalid cursor"),
            ("an unknown sort", {"sort": "Cheapest"}, 400, "Unknown sort"),
            ("a query too long", {"q": "x" * 501}, 400, "The search text is too long"),
            ("the catalogue refusing the token", {"q": "[[unauthorized]]"}, 401, "Unauthorized"),
        ]
        for what, query, status, detail in cases:
            with self.subTest(what):
                answer = self.srv.get(search_path(**query))
                self.assertEqual((answer.status, answer.json()["detail"]), (status, detail))
        page = self.search(q="[[fail:Catalogue is down]]")
        self.assertEqual((page["error"], page["results"], page["hasMore"]), ("Catalogue is down", [], False))
        past_the_end = self.search(cursor="9999")
        self.assertEqual((past_the_end["results"], past_the_end["hasMore"]), ([], False))


class InstalledStylesTest(unittest.TestCase):
    def setUp(self):
        self.srv = LiveServer()
        self.addCleanup(self.srv.close)

    def installed(self):
        return {s["key"]: s for s in self.srv.get("/api/civitai/installed").json()["items"]}

    def download(self, entry, **changes):
        return self.srv.post("/api/civitai/download", download_body(entry, **changes))

    def test_download_installs_with_a_preview_and_remove_takes_both_away(self):
        entry = CATALOGUE[5]
        key = style_key(entry["name"])
        outside = []
        real_connect = socket.socket.connect

        def connect(sock, address):
            if isinstance(address, tuple) and address[0] not in ("127.0.0.1", "::1", "localhost"):
                outside.append(address)
            return real_connect(sock, address)

        socket.socket.connect = connect
        try:
            answer = self.download(entry, strength=0.65)
        finally:
            socket.socket.connect = real_connect
        self.assertEqual(answer.status, 200, answer.body)
        self.assertEqual(outside, [], "no outside address is fetched")

        style = self.installed()[key]
        self.assertEqual((style["name"], style["civitai_id"], style["strength"]), (entry["name"], entry["id"], 0.65))
        self.assertIs(type(style["civitai_id"]), int, "the page compares it with the result's id")
        self.assertEqual(style["description"], entry["description"])
        preview = self.srv.get(style["thumbnail_url"])
        self.assertEqual((preview.status, preview.headers.get("content-type")), (200, "image/png"))
        self.assertTrue(preview.body.startswith(PNG_SIGNATURE))
        in_picker = [s for s in self.srv.get("/api/styles").json()["styles"] if s["key"] == key]
        self.assertEqual([s["thumbnail_url"] for s in in_picker], [style["thumbnail_url"]])
        marked = [
            r for r in self.srv.get(search_path(q=entry["name"], nsfw=True)).json()["results"] if r["id"] == entry["id"]
        ]
        self.assertEqual([r["installed"] for r in marked], [True])

        self.assertEqual(self.srv.request("DELETE", f"/api/civitai/installed/{quote(key)}").status, 200)
        self.assertNotIn(key, self.installed())
        self.assertNotIn(key, {s["key"] for s in self.srv.get("/api/styles").json()["styles"]})
        self.assertEqual(self.srv.get(style["thumbnail_url"]).status, 404)
        self.assertFalse(list((self.srv.data_dir / "styles" / "previews").iterdir()), "the preview file is gone")
        self.assertEqual(self.srv.request("DELETE", f"/api/civitai/installed/{quote(key)}").status, 404)

    def test_names_that_differ_only_in_case_or_punctuation(self):
        first, second = BY_NAME["Ink Style!"], BY_NAME["ink style?"]
        key = style_key(first["name"])
        self.assertEqual(key, style_key(second["name"]))
        self.assertEqual(self.download(first, strength=0.8).status, 200)
        kept = self.installed()[key]

        refused = self.download(second)
        self.assertEqual(refused.status, 409)
        self.assertIn("Ink Style!", refused.json()["detail"])
        self.assertEqual(self.installed(), {key: kept}, "the installed style is untouched")

        again = self.download(first, strength=1.4)  # the same style again replaces itself
        self.assertEqual(again.status, 200)
        self.assertEqual(self.installed()[key]["strength"], 1.4)

        self.srv.request("DELETE", f"/api/civitai/installed/{key}")
        self.assertEqual(self.download(second).status, 200)
        self.assertEqual(self.installed()[key]["civitai_id"], second["id"])

    def test_refused_downloads_install_nothing(self):
        entry = CATALOGUE[7]
        cases = [
            ("a script page address", {"civitai_url": "javascript:alert(1)"}),
            ("a local file address", {"civitai_url": "file:///etc/passwd"}),
            ("a download address of another scheme", {"download_url": "ftp://example.org/style.bin"}),
            ("an address with a line break", {"civitai_url": "https://civitai.com/models/1\nfile:///x"}),
            ("an id of other digits", {"civitai_id": True}),
            ("no name", {"name": "  "}),
        ]
        for what, changes in cases:
            with self.subTest(what):
                self.assertEqual(self.download(entry, **changes).status, 400)
        self.assertEqual(self.installed(), {})
        odd_id = self.download(entry, civitai_id="²")  # text ids are kept, never read as numbers
        self.assertEqual(odd_id.status, 200, odd_id.body)

    def test_installed_styles_and_previews_survive_a_restart(self):
        entry = CATALOGUE[11]
        key = style_key(entry["name"])
        self.download(entry)
        self.srv.request("PATCH", f"/api/civitai/installed/{key}/name", {"name": "My own"})
        self.srv.request("PATCH", f"/api/civitai/installed/{key}/strength", {"strength": 1.3})
        before = self.installed()
        picture = self.srv.get(before[key]["thumbnail_url"]).body

        again = LiveServer(before_start=lambda s: shutil.copytree(self.srv.data_dir, s.data_dir, dirs_exist_ok=True))
        self.addCleanup(again.close)
        after = {s["key"]: s for s in again.get("/api/civitai/installed").json()["items"]}
        self.assertEqual(after, before)
        self.assertEqual((after[key]["name"], after[key]["strength"]), ("My own", 1.3))
        self.assertEqual(again.get(after[key]["thumbnail_url"]).body, picture)


class DesktopTest(unittest.TestCase):
    """The folder chooser and the address opener, which a desktop may lack."""

    def test_a_cancel_and_a_missing_chooser_are_told_apart(self):
        srv = LiveServer()
        self.addCleanup(srv.close)

        def no_chooser():
            raise HttpError(501, NO_CHOOSER)

        cases = [
            ("picked", lambda: "/home/someone/Pictures", 200, None),
            ("cancelled", lambda: None, 400, "No folder selected"),
            ("no chooser on this desktop", no_chooser, 501, NO_CHOOSER),
        ]
        for what, chooser, status, detail in cases:
            with self.subTest(what):
                srv.app.pick_folder = chooser
                answer = srv.get("/api/settings/pick-folder")
                self.assertEqual(answer.status, status)
                if detail:
                    self.assertEqual(answer.json()["detail"], detail)
        self.assertNotIn("No folder selected", NO_CHOOSER, "the page keeps a cancel silent, never this")

    def test_without_a_display_the_default_chooser_says_so(self):
        with unittest.mock.patch.dict("os.environ", {"DISPLAY": "", "WAYLAND_DISPLAY": ""}):
            with self.assertRaises(HttpError) as caught:
                default_pick_folder()
            self.assertFalse(default_open_url("https://example.org/"))
        self.assertEqual((caught.exception.status, caught.exception.detail), (501, NO_CHOOSER))

    def test_an_address_nothing_could_open_is_no_success(self):
        srv = LiveServer()
        self.addCleanup(srv.close)
        srv.app.open_url = lambda url: False
        answer = srv.post("/api/open-external", {"url": "https://civitai.com/models/400100"})
        self.assertEqual((answer.status, answer.json()["detail"]), (501, NO_OPENER))
        refused = srv.post("/api/open-external", {"url": "file:///etc/passwd"})
        self.assertEqual(refused.status, 400, "the address is checked before any opener is asked")


if __name__ == "__main__":
    unittest.main()
