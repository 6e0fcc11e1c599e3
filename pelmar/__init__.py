"""Ostrelo's local generation server (stand-in that makes synthetic outputs)."""
