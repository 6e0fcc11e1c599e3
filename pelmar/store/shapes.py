"""Shapes of the records the server reads back. A record of valid JSON but the wrong shape
(a date as text, a list as a number) is treated like a damaged one: skipped and logged, so
one bad file never makes a whole list fail."""
from typing import Any, Callable

Check = Callable[[Any], bool]


def text(value) -> bool:
    return isinstance(value, str)


def number(value) -> bool:
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def flag(value) -> bool:
    return isinstance(value, bool)


def a_list(value) -> bool:
    return isinstance(value, list)


def text_list(value) -> bool:
    return isinstance(value, list) and all(isinstance(item, str) for item in value)


def optional(check: Check) -> Check:
    return lambda value: value is None or check(value)


def record(**fields: Check) -> Check:
    """A JSON object whose named fields pass their checks (an absent field reads as None)."""
    return lambda value: isinstance(value, dict) and all(check(value.get(k)) for k, check in fields.items())


def any_record(value) -> bool:
    return isinstance(value, dict)


OPTIONAL_TEXT = optional(text)

SAVED_VOICE = record(
    id=text,
    name=text,
    type=text,
    voice_description=OPTIONAL_TEXT,
    reference_audio_path=OPTIONAL_TEXT,
    reference_transcript=OPTIONAL_TEXT,
    created=optional(number),
)

INSTALLED_STYLE = record(
    key=text,
    name=text,
    strength=optional(number),
    thumbnail_url=OPTIONAL_TEXT,
    trigger_words=optional(text_list),
    trigger_words_text=OPTIONAL_TEXT,
    prompt_sample=OPTIONAL_TEXT,
    description=OPTIONAL_TEXT,
)

CHARACTER = record(
    character_id=text,
    name=text,
    description=OPTIONAL_TEXT,
    style=OPTIONAL_TEXT,
    handle=OPTIONAL_TEXT,
    tags=optional(a_list),
    references=optional(a_list),
)
