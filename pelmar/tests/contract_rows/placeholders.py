"""What rows may use beside the fixture's names in braces."""
from pathlib import Path

PNG = "{png_b64}"


def UPLOAD(kind, **fields):
    """A multipart form with a fixture file of `kind` (png, mp4, wav) and these text fields."""
    return ("multipart", kind, fields)


def storyboard_names(app, image: str, video: str) -> dict:
    """Storyboard projects and characters in place for the rows: a project whose first shot
    has a picture and a video take behind newer current ones, one to generate into, and a
    spare of each to delete."""
    from pelmar.store import storyboard as sb
    from pelmar.store.characters import public_character

    def project(shots=0):
        record = sb.new_project("Fixture", "a lighthouse at night", "ai", "freeform")
        record["shots"] = sb.renumber([sb.new_shot(f"shot {i}") for i in range(shots)])
        return record

    def newer(filename, name, mode):
        data = Path(app.outputs.path_of(filename)).read_bytes()
        return app.outputs.add_bytes(data, name, {"mode": mode})["filename"]

    main = project(3)
    image_take = sb.add_take(main["shots"][0], "image", image)["take_id"]
    video_take = sb.add_take(main["shots"][0], "video", video)["take_id"]
    # Newer takes are current, so the earlier ones the takes rows list are the fixture's.
    sb.add_take(main["shots"][0], "image", newer(image, "img_fixture_newer.png", "image"))
    sb.add_take(main["shots"][0], "video", newer(video, "vid_fixture_newer.mp4", "video"))
    draft, spare = project(), project()
    for record in (main, draft, spare):
        app.storyboard.add(record)
    characters = []
    for name in ("Mira", "Spare"):
        record = public_character({"character_id": f"char_{name.lower()}", "name": name, "description": "tall"})
        app.characters.put(record["character_id"], record)
        characters.append(record["character_id"])
    return {
        "project_id": main["id"],
        "draft_project_id": draft["id"],
        "spare_project_id": spare["id"],
        "image_take_id": image_take,
        "video_take_id": video_take,
        "character_id": characters[0],
        "spare_character_id": characters[1],
    }
