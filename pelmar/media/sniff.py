"""Tells a file's real kind from its first bytes; uploads are named by this, never by the
name or type the client claims."""
from typing import Optional, Tuple


def sniff(data: bytes) -> Optional[Tuple[str, str]]:
    """(kind, extension) with kind "image", "video", "audio" or "webm" (either), or None."""
    head = data[:16]
    if head.startswith(b"\x89PNG\r\n\x1a\n"):
        return "image", ".png"
    if head.startswith(b"\xff\xd8\xff"):
        return "image", ".jpg"
    if head[:6] in (b"GIF87a", b"GIF89a"):
        return "image", ".gif"
    if head[:4] == b"RIFF" and head[8:12] == b"WEBP":
        return "image", ".webp"
    if head[:4] == b"RIFF" and head[8:12] == b"WAVE":
        return "audio", ".wav"
    if head[4:8] == b"ftyp":
        brand = head[8:12]
        if brand in (b"M4A ", b"M4B "):
            return "audio", ".m4a"
        if brand == b"qt  ":
            return "video", ".mov"
        return "video", ".mp4"
    if head[:4] == b"\x1a\x45\xdf\xa3":
        return "webm", ".webm"
    if head[:4] == b"OggS":
        return "audio", ".ogg"
    if head[:4] == b"fLaC":
        return "audio", ".flac"
    if head[:3] == b"ID3" or (len(head) > 1 and head[0] == 0xFF and head[1] in (0xFB, 0xF3, 0xF2)):
        return "audio", ".mp3"
    return None
