"""Storyboard generation: the writing answers and the queued shot jobs."""

SYNOPSIS = {
    "id": "syn_a",
    "summary": "a keeper and a storm",
    "key_moments": ["the light fails"],
    "characters": [{"name": "Mira", "visual_description": "tall"}],
}

ROWS = [
    (
        "POST",
        "/api/orbek/generate/synopses",
        {
            "project_id": "{draft_project_id}",
            "concept": "a storm at sea",
            "duration_seconds": 30,
            "skip_characters": False,
            "character_info": [{"name": "Mira", "description": "tall"}],
        },
        200,
        [
            "synopses[0].id",
            "synopses[0].summary",
            "synopses[0].tone_style",
            "synopses[0].key_moments",
            "synopses[0].visual_approach",
            "synopses[0].characters",
        ],
    ),
    (
        "POST",
        "/api/orbek/generate/style",
        {"project_id": "{draft_project_id}", "synopsis": SYNOPSIS, "concept_text": ""},
        200,
        [
            "recommended_lora",
            "recommended_name",
            "reasoning",
            "confidence",
            "alternative_1",
            "alternative_1_name",
            "alternative_2",
            "alternative_2_name",
        ],
    ),
    (
        "POST",
        "/api/orbek/generate/breakdown",
        {
            "project_id": "{draft_project_id}",
            "synopsis": SYNOPSIS,
            "lora_key": "noir",
            "duration_seconds": 30,
            "skip_characters": False,
        },
        200,
        ["shots[0].shot_number", "shots[0].image_prompt", "shots[0].recommended_duration", "shots[0].characters"],
    ),
    ("POST", "/api/orbek/generate/images", {"project_id": "{project_id}", "shot_numbers": None}, 200, []),
    ("POST", "/api/orbek/shots/{project_id}/1/regenerate", None, 200, []),
    (
        "POST",
        "/api/orbek/generate/motion-prompts",
        {"project_id": "{project_id}", "shot_numbers": [1]},
        200,
        ["results[0].shot_number", "results[0].motion_prompt"],
    ),
    (
        "POST",
        "/api/orbek/generate/videos",
        {
            "project_id": "{project_id}",
            "shot_numbers": None,
            "fps": 24,
            "video_mode": "fast",
            "shot_video_modes": {"1": "quality"},
        },
        200,
        [],
    ),
]
