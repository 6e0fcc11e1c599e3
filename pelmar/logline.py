"""The server's log lines: one line each, with every control character escaped.

Request paths and job texts end up in these lines, and the host copies them into its log
file and a terminal may show them: a CR or ESC in a prompt must not rewrite what is on
screen, nor a newline forge a line of its own."""
import re
import sys

# C0 and C1 controls and DEL; lone surrogates as well, which no encoder would write.
_UNSAFE = re.compile(r"[\x00-\x1f\x7f-\x9f\ud800-\udfff]")
_SHORT = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}


def _escaped(match: "re.Match[str]") -> str:
    ch = match.group()
    code = ord(ch)
    return _SHORT.get(ch) or (f"\\x{code:02x}" if code < 0x100 else f"\\u{code:04x}")


def escape(text: str) -> str:
    return _UNSAFE.sub(_escaped, text)


def clip(text: str, limit: int = 200) -> str:
    """Shortens outside text (a request path may be 64 KB long) before it is logged."""
    return text if len(text) <= limit else text[:limit] + "..."


def write(text: str) -> None:
    """Writes one escaped line to the error stream, which the host copies into its log."""
    sys.stderr.write(escape(text) + "\n")
    sys.stderr.flush()
