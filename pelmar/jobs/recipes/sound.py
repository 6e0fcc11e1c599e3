"""Music, voice and video to audio."""
from .. import kinds, sounds


def music(app, params: dict, bpm: float, duration: float):
    return kinds.audio(app, params, sounds.music(params["seed"], bpm), duration)


def voice(app, params: dict, pitch: int, duration: float):
    return kinds.audio(app, params, sounds.voice(pitch), duration)


def foley(app, params: dict):
    return kinds.video_transform(
        app,
        {**params, "mode": "harnoval"},
        ["audio_loading", ("audio_generating", 5)],
        "null",
        audio_expr=sounds.foley(params["seed"]),
        statuses=kinds.AUDIO_STATUSES,
    )
