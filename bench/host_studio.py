"""What the window benches share: a temporary project root around a copy of the host's test
build, and an environment whose home and desktop folders lie in the temporary folder."""
import os
import shutil


def make_studio(tmp, probe, server, link=False):
    """The project root in `tmp` with the server package `server` (linked, or copied); gives the host's path."""
    root = os.path.join(tmp, "studio")
    os.makedirs(os.path.join(root, "bin"))
    binary = os.path.join(root, "bin", "ostrelo")
    shutil.copy2(probe, binary)
    if link:
        os.symlink(os.path.realpath(server), os.path.join(root, "pelmar"))
    else:
        shutil.copytree(server, os.path.join(root, "pelmar"))
    return binary


def studio_env(tmp, settings):
    """This environment without the settings a run picks itself, with its folders in `tmp` and `settings`."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "OSTRELO_PROBE", "PELMAR_", "WEBKIT_"))}
    for name in ("data", "cache", "config", "home"):
        os.makedirs(os.path.join(tmp, name))
    env.update(
        {
            "HOME": os.path.join(tmp, "home"),
            "XDG_DATA_HOME": os.path.join(tmp, "data"),
            "XDG_CACHE_HOME": os.path.join(tmp, "cache"),
            "XDG_CONFIG_HOME": os.path.join(tmp, "config"),
            **settings,
        }
    )
    return env
