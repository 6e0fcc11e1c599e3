"""Sound: music, voice and video-to-audio jobs, their catalogues, uploads and saved voices."""
import time

from ..catalog.catalogues import (
    MUSIC_GENRES,
    MUSIC_LANGUAGES,
    SOUND_MODEL_KEYS,
    VOICE_LANGUAGES,
    VOICE_PRESETS,
    VOICE_SPEAKERS,
)
from ..errors import HttpError
from ..jobs import sounds
from ..jobs.params import new_seed, seed_or_new
from ..jobs.recipes import sound
from ..media import ffmpeg
from ..store.names import new_id
from ..store.records import RecordResource
from ..web.router import DELETE, GET, MULTIPART, PATCH, POST
from . import fields

VOICE_MODES = ("preset", "clone", "design")
# "generate" makes new music; every other operation works on an existing track.
MUSIC_MODES = ("generate", "cover", "repaint", "lego", "extract", "complete")
MUSIC_SECONDS = (5, 480)  # the page offers 10 s to 8 min
MUSIC_BPM = (30, 300)  # the page's musicBpmRange keeps to this


def _saved_voices(app) -> RecordResource:
    return RecordResource(app.saved_voices, "No such saved voice")


def _preset_path(app, pid: str, pitch: float) -> str:
    """Reference recordings of the voice presets, made once into the voices folder (again when damaged)."""
    return app.voices.preset(pid, lambda out: ffmpeg.synth_audio(out, sounds.voice(pitch), 3.0))


def speakers(app, req):
    presets = []
    for pid, name, language, country, gender, pitch in VOICE_PRESETS:
        try:
            path = _preset_path(app, pid, pitch)
        except (ffmpeg.MediaError, OSError, HttpError):  # a preset that cannot be made is left out
            continue
        presets.append(
            {
                "id": pid,
                "name": name,
                "language": language,
                "country": country,
                "gender": gender,
                "reference_audio_path": path,
            }
        )
    # Newest first, as the page lists them after a save.
    saved = sorted(app.saved_voices.values(), key=lambda v: v.get("created") or 0, reverse=True)
    return {"speakers": VOICE_SPEAKERS, "languages": VOICE_LANGUAGES, "saved_voices": saved, "voice_presets": presets}


def models(app, req):
    return {key: app.models.installed(key) for key in SOUND_MODEL_KEYS}


def music(app, req):
    b = req.body
    prompt = fields.text(b, "prompt", "")
    lyrics = fields.text(b, "lyrics", "")
    mode = fields.text(b, "music_mode", "", 20) or "generate"
    if mode not in MUSIC_MODES:
        raise HttpError(400, "Unknown music_mode")
    duration = fields.number(b, "duration", 60, *MUSIC_SECONDS)
    bpm = fields.number(b, "bpm", 110, *MUSIC_BPM)
    fields.number(b, "cover_strength", None, 0, 1)
    fields.time_range(b, "repainting_start", "repainting_end")
    ref = fields.text(b, "reference_audio_path", "", 300)
    if ref:
        app.resolve(ref, "audio", "reference audio")
    elif mode != "generate":
        raise HttpError(400, "A reference audio is needed for this music mode")
    params = {
        "prompt": prompt,
        "lyrics": lyrics,
        "seed": seed_or_new(fields.seed(b)),
        "style": fields.text(b, "genre", "", 50),
        "submode": "music",
        "mode": "harnoval",
        "model": "ace-step",
    }
    return app.submit_job("harnoval", params, sound.music(app, params, bpm, duration), [prompt, lyrics], 5.0)


def voice(app, req):
    b = req.body
    words = fields.text(b, "text", required=True)
    mode = fields.text(b, "voice_mode", "preset", 20)
    if mode not in VOICE_MODES:
        raise HttpError(400, "Unknown voice_mode")
    ref = fields.text(b, "reference_audio_path", "", 300)
    if mode == "clone":
        if not ref:
            raise HttpError(400, "A reference recording is needed to clone a voice")
        app.resolve(ref, "audio", "reference audio")
    if mode == "design" and not fields.text(b, "voice_description", "").strip():
        raise HttpError(400, "A voice description is needed to design a voice")
    speaker = fields.text(b, "speaker", "Vivian", 100)
    pitch = 90 + sum(map(ord, (speaker or "") + (ref or "") + (fields.text(b, "voice_description", "") or ""))) % 170
    duration = min(120.0, 1.5 + len(words.split()) * 0.4)
    params = {
        "prompt": words,
        "seed": new_seed(),
        "style": "Voice",
        "submode": "voice",
        "mode": "harnoval",
        "model": "qwen-tts",
    }
    return app.submit_job(
        "harnoval", params, sound.voice(app, params, pitch, duration), [words, fields.text(b, "instruct", "")], 3.0
    )


def foley(app, req):
    b = req.body
    source = app.resolve(fields.text(b, "video_path", required=True, max_len=300), "video", "video")
    start, end = fields.time_range(b)
    prompt = fields.text(b, "prompt", "")
    fields.number(b, "guidance_scale", 4.5, 0, 50)
    fields.number(b, "num_steps", 100, 1, 1000, integer=True)
    params = {
        "source_path": source,
        "prompt": prompt,
        "seed": new_seed(),
        "style": "Foley",
        "submode": "foley",
        "trim_start": start,
        "trim_end": end,
        "audio_result": True,
    }
    return app.submit_job("harnoval", params, sound.foley(app, params), [prompt], 8.0)


def upload_audio(app, req):
    upload = req.file("file")
    return app.uploads.save(upload.path, "audio", upload.filename)


def upload_reference(app, req):
    upload = req.file("file")
    result = app.uploads.save(upload.path, "audio", upload.filename)
    transcript = req.form.get("transcript", "")
    return {**result, "transcript": transcript}


def save_voice(app, req):
    b = req.body
    name = fields.text(b, "name", required=True, max_len=100).strip()
    kind = fields.text(b, "type", required=True, max_len=10)
    if kind not in ("clone", "design"):
        raise HttpError(400, 'type must be "clone" or "design"')
    record = {
        "id": new_id("voice_"),
        "name": name,
        "type": kind,
        "voice_description": "",
        "reference_audio_path": "",
        "reference_transcript": "",
        "created": time.time(),
    }
    if kind == "design":
        record["voice_description"] = fields.text(b, "voice_description", required=True)
    else:
        ref = fields.text(b, "reference_audio_path", required=True, max_len=300)
        source = app.resolve(ref, "audio", "reference audio")
        record["reference_audio_path"] = app.voices.keep_copy(source, record["id"])
        record["reference_transcript"] = fields.text(b, "reference_transcript", "")
    try:
        app.saved_voices.put(record["id"], record)
    except Exception:
        app.voices.remove_copy(record["id"])
        raise
    return record


def rename_voice(app, req):
    voices = _saved_voices(app)
    vid = voices.find(req.params["id"])
    voices.rename(vid, fields.text(req.body, "name", required=True, max_len=100).strip())
    return {"ok": True}


def delete_voice(app, req):
    vid = req.params["id"]
    _saved_voices(app).delete(vid)
    app.voices.remove_copy(vid)
    return {"ok": True}


ROUTES = (
    GET("/api/harnoval/music/genres", lambda app, req: {"genres": MUSIC_GENRES}),
    GET("/api/harnoval/music/languages", lambda app, req: {"languages": MUSIC_LANGUAGES}),
    GET("/api/harnoval/models", models),
    GET("/api/harnoval/voice/speakers", speakers, side_effects=True),  # makes the preset voices (ffmpeg)
    POST("/api/harnoval/music/generate", music),
    POST("/api/harnoval/foley/generate", foley),
    POST("/api/harnoval/voice/generate", voice),
    POST("/api/harnoval/upload-audio", upload_audio, body=MULTIPART),
    POST("/api/harnoval/voice/upload-reference", upload_reference, body=MULTIPART),
    POST("/api/harnoval/voice/save", save_voice),
    PATCH("/api/harnoval/voice/saved/{id}", rename_voice),
    DELETE("/api/harnoval/voice/saved/{id}", delete_voice),
)
