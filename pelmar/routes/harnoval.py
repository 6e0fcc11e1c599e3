"""Sound: music, voice and video-to-audio jobs, their catalogues, uploads and saved voices."""
from ..catalog.catalogues import (MUSIC_GENRES, MUSIC_LANGUAGES, SOUND_MODEL_KEYS, VOICE_LANGUAGES,
                                  VOICE_PRESETS, VOICE_SPEAKERS)
from ..jobs import kinds, sounds
from ..media import ffmpeg
from ..store.names import new_id
from ..web.router import MULTIPART, HttpError
from . import fields
from .queue import new_seed, submit

VOICE_MODES = ("preset", "clone", "design")
# "generate" makes new music; every other operation works on an existing track.
MUSIC_MODES = ("generate", "cover", "repaint", "lego", "extract", "complete")
MUSIC_SECONDS = (5, 480)   # the page offers 10 s to 8 min


def register(router, app) -> None:
    def preset_path(pid: str, pitch: float) -> str:
        """Reference recordings of the voice presets, made once into the voices folder (again when damaged)."""
        return app.voices.preset(pid, lambda out: ffmpeg.synth_audio(out, sounds.voice(pitch), 3.0))

    def speakers(req):
        presets = []
        for pid, name, language, country, gender, pitch in VOICE_PRESETS:
            try:
                path = preset_path(pid, pitch)
            except (ffmpeg.MediaError, OSError, HttpError):   # a preset that cannot be made is left out
                continue
            presets.append({"id": pid, "name": name, "language": language, "country": country,
                            "gender": gender, "reference_audio_path": path})
        return {"speakers": VOICE_SPEAKERS, "languages": VOICE_LANGUAGES,
                "saved_voices": app.saved_voices.values(), "voice_presets": presets}

    def models(req):
        from .models import installed
        return {key: installed(app, key) for key in SOUND_MODEL_KEYS}

    def music(req):
        b = req.body
        prompt = fields.text(b, "prompt", "")
        lyrics = fields.text(b, "lyrics", "")
        mode = fields.text(b, "music_mode", "", 20) or "generate"
        if mode not in MUSIC_MODES:
            raise HttpError(400, "Unknown music_mode")
        duration = fields.number(b, "duration", 60, *MUSIC_SECONDS)
        bpm = fields.number(b, "bpm", 110, 30, 300)
        fields.number(b, "cover_strength", None, 0, 1)
        start = fields.number(b, "repainting_start", None, 0, 86400)
        end = fields.number(b, "repainting_end", None, 0, 86400)
        if start is not None and end is not None and end <= start:
            raise HttpError(400, "repainting_end must be after repainting_start")
        ref = fields.text(b, "reference_audio_path", "", 300)
        if ref:
            app.resolve(ref, "audio", "reference audio")
        elif mode != "generate":
            raise HttpError(400, "A reference audio is needed for this music mode")
        seed = fields.seed(b)
        seed = new_seed() if seed is None else seed
        params = {"prompt": prompt, "lyrics": lyrics, "seed": seed, "style": fields.text(b, "genre", "", 50),
                  "submode": "music", "mode": "harnoval", "model": "ace-step"}
        run = kinds.audio(app, params, sounds.music(seed, bpm), duration)
        return submit(app, "harnoval", params, run, [prompt, lyrics], 5.0)

    def voice(req):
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
        speaker = fields.text(b, "speaker", "Vivian", 100)
        pitch = 90 + sum(map(ord, (speaker or "") + (ref or "") + (fields.text(b, "voice_description", "") or ""))) % 170
        duration = min(120.0, 1.5 + len(words.split()) * 0.4)
        params = {"prompt": words, "seed": new_seed(), "style": "Voice", "submode": "voice", "mode": "harnoval",
                  "model": "qwen-tts"}
        run = kinds.audio(app, params, sounds.voice(pitch), duration)
        return submit(app, "harnoval", params, run, [words, fields.text(b, "instruct", "")], 3.0)

    def foley(req):
        b = req.body
        source = app.resolve(fields.text(b, "video_path", required=True, max_len=300), "video", "video")
        start = fields.number(b, "trim_start", None, 0, 86400)
        end = fields.number(b, "trim_end", None, 0, 86400)
        if start is not None and end is not None and end <= start:
            raise HttpError(400, "trim_end must be after trim_start")
        prompt = fields.text(b, "prompt", "")
        fields.number(b, "guidance_scale", 4.5, 0, 50)
        fields.number(b, "num_steps", 100, 1, 1000, integer=True)
        seed = new_seed()
        params = {"source_path": source, "prompt": prompt, "seed": seed, "style": "Foley", "submode": "foley",
                  "trim_start": start, "trim_end": end, "audio_result": True}
        run = kinds.video_transform(app, {**params, "mode": "harnoval"}, [
            "audio_loading", ("audio_generating", 5)], "null", audio_expr=sounds.foley(seed),
            statuses=kinds.AUDIO_STATUSES)
        return submit(app, "harnoval", params, run, [prompt], 8.0)

    def upload_audio(req):
        return app.uploads.save(req.file("file").data, "audio")

    def upload_reference(req):
        result = app.uploads.save(req.file("file").data, "audio")
        transcript = req.form.get("transcript", "")
        return {**result, "transcript": transcript}

    def save_voice(req):
        b = req.body
        name = fields.text(b, "name", required=True, max_len=100).strip()
        kind = fields.text(b, "type", required=True, max_len=10)
        if kind not in ("clone", "design"):
            raise HttpError(400, 'type must be "clone" or "design"')
        record = {"id": new_id("voice_"), "name": name, "type": kind, "voice_description": "",
                  "reference_audio_path": "", "reference_transcript": ""}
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
            app.voices.remove_copy(record["reference_audio_path"], record["id"])
            raise
        return record

    def saved(req):
        vid = req.params["id"]
        if vid not in app.saved_voices:
            raise HttpError(404, "No such saved voice")
        return vid

    def rename_voice(req):
        vid = saved(req)
        name = fields.text(req.body, "name", required=True, max_len=100).strip()
        app.saved_voices.put(vid, {**app.saved_voices.get(vid), "name": name})
        return {"ok": True}

    def delete_voice(req):
        vid = saved(req)
        record = app.saved_voices.pop(vid)
        app.voices.remove_copy(record.get("reference_audio_path"), vid)
        return {"ok": True}

    router.get("/api/harnoval/music/genres", lambda req: {"genres": MUSIC_GENRES})
    router.get("/api/harnoval/music/languages", lambda req: {"languages": MUSIC_LANGUAGES})
    router.get("/api/harnoval/models", models)
    router.get("/api/harnoval/voice/speakers", speakers, side_effects=True)  # makes the preset voices (ffmpeg)
    router.post("/api/harnoval/music/generate", music)
    router.post("/api/harnoval/foley/generate", foley)
    router.post("/api/harnoval/voice/generate", voice)
    router.post("/api/harnoval/upload-audio", upload_audio, body=MULTIPART)
    router.post("/api/harnoval/voice/upload-reference", upload_reference, body=MULTIPART)
    router.post("/api/harnoval/voice/save", save_voice)
    router.patch("/api/harnoval/voice/saved/{id}", rename_voice)
    router.delete("/api/harnoval/voice/saved/{id}", delete_voice)
