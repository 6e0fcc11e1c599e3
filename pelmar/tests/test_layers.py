"""Import boundaries: route modules stand beside each other, never on each other; the
layers below them (jobs, store, media, catalogues) import nothing of HTTP or the wiring."""
import ast
import tempfile
import unittest
from pathlib import Path

PELMAR = Path(__file__).resolve().parents[1]
LOWER = ("jobs", "store", "media", "catalog")
# media works on files alone: it knows nothing of the records or the jobs kept above it
BELOW_STORE = ("media",)
ABOVE_MEDIA = ("pelmar.store", "pelmar.jobs", "pelmar.catalog")
UPPER = ("pelmar.web", "pelmar.routes", "pelmar.app", "pelmar.server")
ROUTE_HELPERS = ("pelmar.routes.fields",)
# The request code speaks HTTP; which paths a request may reach is the store's to say.
WEB_AVOIDS = ("pelmar.store.confine",)


def _imports(path: Path, root: Path):
    """Every module the file imports, as absolute names, function-level imports included."""
    package = ["pelmar", *path.relative_to(root).parent.parts]
    for node in ast.walk(ast.parse(path.read_text(encoding="utf-8"))):
        if isinstance(node, ast.Import):
            yield from (alias.name for alias in node.names)
        elif isinstance(node, ast.ImportFrom):
            base = package[: len(package) - node.level + 1] if node.level else []
            module = ".".join(base + ([node.module] if node.module else []))
            if node.module:
                yield module
            yield from (f"{module}.{alias.name}" for alias in node.names)


def _within(name: str, prefix: str) -> bool:
    return name == prefix or name.startswith(prefix + ".")


def crossings(root: Path):
    """(file, imported module) for each import that crosses a boundary."""
    found = []
    for path in sorted(root.rglob("*.py")):
        parts = path.relative_to(root).parts
        if parts[0] == "tests":
            continue
        for name in set(_imports(path, root)):
            if parts[0] == "routes" and path.name != "__init__.py":
                own = "pelmar.routes." + path.stem
                if (
                    _within(name, "pelmar.routes")
                    and name != "pelmar.routes"
                    and not _within(name, own)
                    and not any(_within(name, helper) for helper in ROUTE_HELPERS)
                ):
                    found.append((str(Path(*parts)), name))
            elif parts[0] in LOWER and any(_within(name, upper) for upper in UPPER):
                found.append((str(Path(*parts)), name))
            elif parts[0] in BELOW_STORE and any(_within(name, upper) for upper in ABOVE_MEDIA):
                found.append((str(Path(*parts)), name))
            elif parts[0] == "web" and any(_within(name, avoided) for avoided in WEB_AVOIDS):
                found.append((str(Path(*parts)), name))
    return sorted(found)


class LayersTest(unittest.TestCase):
    def test_the_tree_keeps_its_boundaries(self):
        self.assertEqual(crossings(PELMAR), [])

    def test_crossings_are_found(self):
        """A small tree with one import of each kind, allowed and not."""
        files = {
            "routes/__init__.py": "from . import sound, retouch\n",
            "routes/fields.py": "from ..errors import HttpError\n",
            "routes/sound.py": "from . import fields\nfrom .retouch import keep\n",
            "routes/retouch.py": "def keep(app):\n    from pelmar.routes import sound\n",
            "store/records.py": "from ..errors import HttpError\nfrom ..web.router import HttpError\n",
            "jobs/kinds.py": "import pelmar.app\nfrom ..media import ffmpeg\n",
            "media/ffmpeg.py": "from ..store.names import new_name\n",
            "web/page.py": "from ..store import confine\nfrom ..store.files import size_text\n",
        }
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text, encoding="utf-8")
            found = crossings(root)
        self.assertEqual(
            found,
            [
                ("jobs/kinds.py", "pelmar.app"),
                ("media/ffmpeg.py", "pelmar.store.names"),
                ("media/ffmpeg.py", "pelmar.store.names.new_name"),
                ("routes/retouch.py", "pelmar.routes.sound"),
                ("routes/sound.py", "pelmar.routes.retouch"),
                ("routes/sound.py", "pelmar.routes.retouch.keep"),
                ("store/records.py", "pelmar.web.router"),
                ("store/records.py", "pelmar.web.router.HttpError"),
                ("web/page.py", "pelmar.store.confine"),
            ],
        )


if __name__ == "__main__":
    unittest.main()
