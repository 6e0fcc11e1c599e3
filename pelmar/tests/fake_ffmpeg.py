"""Stands in for ffmpeg: notes "start <pid> <time>" and "end <pid> <time>" in the log file it
is given, takes the given seconds, and writes a short silent WAV to its output (the last
argument), so callers that check what came out take it.
Started through the wrapper that support.FakeFfmpeg writes. While a file "meet" beside the log
holds "<count> <seconds>", a run instead ends as soon as that many runs are running at once
(or after those seconds), so a test of overlap doesn't depend on the machine's speed."""
import io
import os
import sys
import time
import wave

log, seconds, args = sys.argv[1], float(sys.argv[2]), sys.argv[3:]


def note(word: str) -> None:
    with open(log, "a") as f:  # one short appended line: safe from many processes at once
        f.write(f"{word} {os.getpid()} {time.monotonic():.4f}\n")


def running() -> int:
    with open(log) as f:
        words = [line.split()[:2] for line in f]
    return len({pid for word, pid in words if word == "start"} - {pid for word, pid in words if word == "end"})


note("start")
meeting = os.path.join(os.path.dirname(log), "meet")
if os.path.exists(meeting):
    count, within = open(meeting).read().split()
    deadline = time.monotonic() + float(within)
    while running() < int(count) and time.monotonic() < deadline:
        time.sleep(0.02)
else:
    time.sleep(seconds)
if args and not args[-1].startswith("-"):
    sound = io.BytesIO()
    with wave.open(sound, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"\0\0" * 80)
    with open(args[-1], "wb") as out:
        out.write(sound.getvalue())
note("end")
