# The three formatters and what each one covers; sourced by format.sh and lint.sh.
# Each tool reads its settings from the tree: .clang-format, frontend/.prettierrc.json
# (with frontend/.prettierignore) and pyproject.toml; the Python linter reads setup.cfg.

CLANG_FORMAT=${CLANG_FORMAT:-clang-format-14}  # the version the settings were tuned against
FLAKE8_VERSION=5.0.4  # Debian 12's, like black: another version may find other things

# The host's C++ and the page's C kernels: tracked files and new ones git does not ignore.
cxx_files() {
  git ls-files --cached --others --exclude-standard -- src tests/host frontend |
    grep -E '\.(cpp|cc|c|h|hpp)$' | while read -r f; do [ -f "$f" ] && echo "$f"; done
}
