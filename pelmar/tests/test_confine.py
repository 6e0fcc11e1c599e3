"""Which paths count as inside a folder once links are followed: links that stay inside (and a
folder that is itself a link, as a save location on another disk often is) are fine; a link or
a ".." that leads out is not, even when its target does not exist yet."""
import shutil
import tempfile
import unittest
from pathlib import Path

from pelmar.store import confine

# (label, path below the folder, inside?)
CASES = [
    ("plain file", "a.png", True),
    ("not there yet", "new/deeper/b.png", True),
    ("link to a file inside", "inner-link.png", True),
    ("link to a folder inside", "inner-dir/a.png", True),
    ("link to a file outside", "outer-link.png", False),
    ("link to a folder outside", "outer-dir/x.png", False),
    ("dangling link outside", "dangling/x.png", False),
    ("climbing out", "../outside/secret", False),
    ("climbing out and back", "sub/../../folder/a.png", True),
]


class ConfineTest(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix="pelmar-confine-"))
        self.addCleanup(shutil.rmtree, self.root, True)
        real, outside = self.root / "folder", self.root / "outside"
        (real / "sub").mkdir(parents=True)
        outside.mkdir()
        (real / "a.png").write_bytes(b"x")
        (outside / "secret").write_bytes(b"x")
        (real / "inner-link.png").symlink_to(real / "a.png")
        (real / "inner-dir").symlink_to(real)
        (real / "outer-link.png").symlink_to(outside / "secret")
        (real / "outer-dir").symlink_to(outside)
        (real / "dangling").symlink_to(outside / "not-yet")
        # The save location itself may be a link to the folder that really holds it.
        (self.root / "chosen").symlink_to(real)

    def test_paths_by_where_they_really_lead(self):
        for folder in ("folder", "chosen"):
            for label, relative, inside in CASES:
                with self.subTest(f"{label} ({folder})"):
                    root = self.root / folder
                    self.assertEqual(confine.is_inside(root, root / relative), inside)
                    if inside:
                        self.assertEqual(confine.within(root, *relative.split("/")), root.joinpath(relative))
                    else:
                        with self.assertRaises(confine.OutsideFolder) as refused:
                            confine.within(root, *relative.split("/"))
                        self.assertEqual(refused.exception.status, 403)

    def test_existing_file_is_none_for_what_lies_elsewhere_or_is_missing(self):
        root = self.root / "chosen"
        self.assertEqual(confine.existing_file(root, "inner-link.png"), root / "inner-link.png")
        for name in ("outer-link.png", "missing.png", "sub"):
            with self.subTest(name):
                self.assertIsNone(confine.existing_file(root, name))


if __name__ == "__main__":
    unittest.main()
