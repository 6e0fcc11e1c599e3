"""Sound."""
from .placeholders import UPLOAD

ROWS = [
    ("GET", "/api/harnoval/music/genres", None, 200, ["genres[0].key", "genres[0].name"]),
    ("GET", "/api/harnoval/music/languages", None, 200, ["languages[0].code", "languages[0].name"]),
    ("GET", "/api/harnoval/models", None, 200, ["ace_step_sft", "ace_step_base", "ace_step_lm", "hunyuan_foley",
                                                 "qwen_tts"]),
    ("GET", "/api/harnoval/voice/speakers", None, 200, [
        "speakers[0].id", "speakers[0].name", "languages[0].code", "languages[0].name", "saved_voices[0].id",
        "saved_voices[0].name", "saved_voices[0].type", "voice_presets[0].id", "voice_presets[0].name",
        "voice_presets[0].language", "voice_presets[0].country", "voice_presets[0].gender",
        "voice_presets[0].reference_audio_path"]),
    ("POST", "/api/harnoval/music/generate", {"prompt": "calm piano", "lyrics": "", "genre": "ambient",
                                              "duration": 10, "bpm": 90, "key": "Cm", "time_signature": "4/4",
                                              "vocal_language": "en", "enhance_prompt": False, "instrumental": True,
                                              "seed": 7, "music_mode": "generate"}, 200, ["id", "mode", "status"]),
    ("POST", "/api/harnoval/foley/generate", {"video_path": "generations/{video_output}", "prompt": "footsteps",
                                              "guidance_scale": 4.5, "num_steps": 100}, 200, ["id", "status"]),
    ("POST", "/api/harnoval/voice/generate", {"text": "hello there", "voice_mode": "preset", "language": "English",
                                              "speaker": "Vivian", "instruct": "", "reference_audio_path": "",
                                              "reference_transcript": "", "voice_description": ""}, 200,
     ["id", "status"]),
    ("POST", "/api/harnoval/upload-audio", UPLOAD("wav"), 200, ["path"]),
    ("POST", "/api/harnoval/voice/upload-reference", UPLOAD("wav", transcript="hello"), 200, ["path"]),
    ("POST", "/api/harnoval/voice/save", {"name": "Narrator two", "type": "clone",
                                          "reference_audio_path": "{audio_path}", "reference_transcript": "hi"},
     200, ["id", "name", "type", "reference_audio_path"]),
    ("PATCH", "/api/harnoval/voice/saved/{voice_id}", {"name": "Renamed"}, 200, []),
    ("DELETE", "/api/harnoval/voice/saved/{spare_voice_id}", None, 200, []),
]
