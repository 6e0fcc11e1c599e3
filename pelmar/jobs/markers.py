"""Test markers in a job's text: "[[fail:TEXT]]" fails the job with TEXT, "[[oom]]" fails it
with a graphics-memory error that the page's memory alert recognises."""
import re
from typing import Iterable, Optional

FAIL = re.compile(r"\[\[fail:(.*?)\]\]", re.S)
OOM = "[[oom]]"
OOM_ERROR = (
    "CUDA out of memory. Tried to allocate 2.50 GiB (GPU 0; 24.00 GiB total capacity). "
    "VRAM guard: the job was stopped to protect the system"
)


def failure_for(texts: Iterable) -> Optional[str]:
    for text in texts:
        if not isinstance(text, str):
            continue
        if OOM in text:
            return OOM_ERROR
        m = FAIL.search(text)
        if m:
            return m.group(1).strip() or "Generation failed"
    return None


def strip_markers(text: str) -> str:
    return FAIL.sub("", text.replace(OOM, "")).strip() if isinstance(text, str) else text
