"""Stands in for ffmpeg: notes "start <pid> <time>" and "end <pid> <time>" in the log file it
is given, takes the given seconds, and writes a few bytes to its output (the last argument).
Started through the wrapper that support.fake_ffmpeg writes."""
import os
import sys
import time

log, seconds, args = sys.argv[1], float(sys.argv[2]), sys.argv[3:]


def note(word: str) -> None:
    with open(log, "a") as f:   # one short appended line: safe from many processes at once
        f.write(f"{word} {os.getpid()} {time.monotonic():.4f}\n")


note("start")
time.sleep(seconds)
if args and not args[-1].startswith("-"):
    with open(args[-1], "wb") as out:
        out.write(b"fake output")
note("end")
