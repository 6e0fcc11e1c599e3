"""Storyboard generation: synopses, the style recommendation and the breakdown (answered at
once, and each moves the stored stage on), motion prompts, and the shot picture and video
jobs, which run in the queue and come back through the event stream."""
from typing import List, Optional

from ..errors import HttpError
from ..jobs import storyboard_text as writer
from ..jobs.params import new_seed
from ..jobs.recipes import storyboard as shot_jobs
from ..store import storyboard as sb
from ..web.router import NO_BODY, POST
from . import fields

SHOT_ASPECT = "16:9"
VIDEO_SECONDS = (1, 30)  # a shot's clip; longer shots are still made as one clip of at most this
MAX_CAST = 20


def _project_id(b: dict) -> str:
    return fields.text(b, "project_id", required=True, max_len=200)


def _cast(b: dict) -> List[dict]:
    value = b.get("character_info")
    if value is None:
        return []
    if (
        not isinstance(value, list)
        or len(value) > MAX_CAST
        or not all(isinstance(c, dict) and isinstance(c.get("name"), str) for c in value)
    ):
        raise HttpError(400, "character_info must be a list of {name, description}")
    return [{"name": c["name"][:100], "description": str(c.get("description") or "")[:2000]} for c in value]


def synopses(app, req):
    b = req.body
    pid = _project_id(b)
    project = app.storyboard.get(pid)
    concept = fields.text(b, "concept", project.get("concept") or "", 20000)
    duration = fields.number(b, "duration_seconds", project.get("duration_seconds"), 1, 3600, integer=True)
    skip = fields.boolean(b, "skip_characters", bool(project.get("skip_characters")))
    made = writer.synopses(concept, duration, _cast(b), skip)
    app.storyboard.change(
        pid,
        lambda p: p.update(
            concept=concept,
            duration_seconds=duration,
            skip_characters=skip,
            synopses=made,
            stage="synopses",
            status="synopses",
        ),
    )
    return {"synopses": made}


def style(app, req):
    b = req.body
    pid = _project_id(b)
    synopsis = fields.json_object(b, "synopsis", required=True)
    project = app.storyboard.get(pid)
    concept = fields.text(b, "concept_text", "", 20000) or project.get("concept") or ""
    recommendation = writer.style_recommendation(synopsis, concept, project.get("image_model") or "z-image")
    app.storyboard.change(
        pid,
        lambda p: p.update(
            selected_synopsis=synopsis, style_recommendation=recommendation, stage="style", status="style"
        ),
    )
    return recommendation


def breakdown(app, req):
    b = req.body
    pid = _project_id(b)
    synopsis = fields.json_object(b, "synopsis", required=True)
    lora = fields.text(b, "lora_key", required=True, max_len=200)
    project = app.storyboard.get(pid)
    duration = fields.number(b, "duration_seconds", project.get("duration_seconds"), 1, 3600, integer=True)
    skip = fields.boolean(b, "skip_characters", bool(project.get("skip_characters")))
    written = writer.breakdown(synopsis, writer.style_name(lora, app.installed_styles.get), duration, skip)
    shots = sb.renumber([sb.new_shot(s.pop("image_prompt"), s.pop("recommended_duration"), **s) for s in written])
    app.storyboard.change(
        pid,
        lambda p: p.update(
            shots=shots,
            selected_synopsis=synopsis,
            selected_style=lora,
            duration_seconds=duration,
            skip_characters=skip,
            stage="storyboard",
            status="prompts-ready",
        ),
    )
    return {"shots": [sb.public_shot(s) for s in shots]}


def _chosen_shots(b: dict, project: dict) -> List[dict]:
    """The shots named by `shot_numbers`, or every shot when it is null; all checked first."""
    numbers = b.get("shot_numbers")
    if numbers is None:
        chosen = list(project["shots"])
    elif isinstance(numbers, list) and all(isinstance(n, int) and not isinstance(n, bool) for n in numbers):
        chosen = [sb.shot_at(project, n) for n in dict.fromkeys(numbers)]
    else:
        raise HttpError(400, "shot_numbers must be a list of shot numbers or null")
    if not chosen:
        raise HttpError(400, "The project has no shots to generate")
    return chosen


def motion_prompts(app, req):
    b = req.body
    pid = _project_id(b)
    numbers = [s["shot_number"] for s in _chosen_shots(b, app.storyboard.get(pid))]

    def run(project):
        results = []
        for n in numbers:
            shot = sb.shot_at(project, n)
            shot["motion_prompt"] = writer.motion_prompt(shot)
            results.append({"shot_number": n, "motion_prompt": shot["motion_prompt"]})
        return results

    return {"results": app.storyboard.change(pid, run)}


def _where(app, pid: str, shot_id: str):
    def where() -> Optional[int]:
        try:
            shot = sb.shot_with_id(app.storyboard.get(pid), shot_id)
        except HttpError:  # the project is gone
            return None
        return shot["shot_number"] if shot else None

    return where


def _attach(app, pid: str, shot_id: str, kind: str):
    def attach(filename: str) -> Optional[int]:
        def run(project):
            shot = sb.shot_with_id(project, shot_id)
            if shot is None:
                return None
            sb.add_take(shot, kind, filename)
            sb.refresh_status(project)
            return shot["shot_number"]

        try:
            return app.storyboard.change(pid, run)
        except HttpError:  # the project is gone
            return None

    return attach


def _job_fields(project: dict, shot: dict) -> dict:
    return {
        "orbek_project_id": project["id"],
        "orbek_shot_number": shot["shot_number"],
        "seed": new_seed(),
        "aspect_ratio": SHOT_ASPECT,
        "style": project.get("selected_style") or "default",
        "enhanced_prompt": "",
        "prompt": shot.get("image_prompt") or "",
    }


def _queue_image(app, project: dict, shot: dict) -> dict:
    params = {**_job_fields(project, shot), "model": project.get("image_model") or "z-image", "mode": "image"}
    pid, shot_id = project["id"], shot["shot_id"]
    run = shot_jobs.shot_image(app, params, _where(app, pid, shot_id), _attach(app, pid, shot_id, "image"))
    return app.submit_job("image", params, run, [params["prompt"]])


def images(app, req):
    project = app.storyboard.get(_project_id(req.body))
    return {"jobs": [_queue_image(app, project, s)["id"] for s in _chosen_shots(req.body, project)]}


def regenerate_shot(app, req):
    project = app.storyboard.get(req.params["id"])
    return _queue_image(app, project, sb.shot_at(project, fields.path_number(req)))


def _video_params(app, project: dict, shot: dict, fps: float, mode: str) -> dict:
    """The clip is conditioned on the shot's picture as its frame mode says."""
    picture = sb.shot_file(app.outputs, shot, "image")
    frame_mode = shot.get("frame_mode") or "first"
    last = None
    if frame_mode == "last":
        last = picture
    elif frame_mode == "both" and shot.get("custom_last_frame_path"):
        last = app.resolve(shot["custom_last_frame_path"], "image", "last frame")
    source = picture if frame_mode in ("first", "both") else None
    base = _job_fields(project, shot)
    return {
        **base,
        "video_prompt": shot.get("motion_prompt") or base["prompt"],
        "fps": fps,
        "video_mode": mode,
        "source_path": source,
        "last_frame_path": last,
        "audio_path": None,
        "camera_movement": None,
        "duration": min(VIDEO_SECONDS[1], max(VIDEO_SECONDS[0], float(shot.get("recommended_duration") or 3))),
    }


def videos(app, req):
    b = req.body
    pid = _project_id(b)
    fps = fields.number(b, "fps", 24, 1, 60, integer=True)
    default_mode = fields.one_of(b, "video_mode", sb.VIDEO_MODES, "fast")
    per_shot = b.get("shot_video_modes") or {}
    if not isinstance(per_shot, dict) or not all(m in sb.VIDEO_MODES for m in per_shot.values()):
        raise HttpError(400, "shot_video_modes must map shot numbers to " + ", ".join(sb.VIDEO_MODES))
    project = app.storyboard.get(pid)
    chosen = _chosen_shots(b, project)
    modes = {s["shot_id"]: per_shot.get(str(s["shot_number"]), default_mode) for s in chosen}
    planned = [(s, _video_params(app, project, s, fps, modes[s["shot_id"]])) for s in chosen]

    def remember(p):
        for shot in p["shots"]:
            shot["video_mode"] = modes.get(shot["shot_id"], shot.get("video_mode") or "fast")
        stage = p.get("stage")
        if stage not in sb.STAGES or sb.STAGES.index(stage) < sb.STAGES.index("video-generation"):
            p["stage"] = "video-generation"  # a reopened project comes back to its running videos

    app.storyboard.change(pid, remember)
    jobs = []
    for shot, params in planned:
        where, attach = _where(app, pid, shot["shot_id"]), _attach(app, pid, shot["shot_id"], "video")
        run = shot_jobs.shot_video(app, params, where, attach)
        jobs.append(app.submit_job("video", params, run, [params["prompt"], params["video_prompt"]], 12.0)["id"])
    return {"jobs": jobs}


ROUTES = (
    POST("/api/orbek/generate/synopses", synopses),
    POST("/api/orbek/generate/style", style),
    POST("/api/orbek/generate/breakdown", breakdown),
    POST("/api/orbek/generate/images", images),
    POST("/api/orbek/shots/{id}/{n}/regenerate", regenerate_shot, body=NO_BODY),
    POST("/api/orbek/generate/motion-prompts", motion_prompts),
    POST("/api/orbek/generate/videos", videos),
)
