#!/bin/sh
# Runs the command in a network namespace of its own with only a loopback device (127.0.0.1
# and ::1), so a window test owns port 8000 on both, whatever else on this machine uses it:
# as root a plain network namespace, else one inside a user namespace of our own. Where the
# machine allows neither, the command runs as it is and needs port 8000 free.
if unshare --net true 2>/dev/null; then
  exec unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
elif unshare --user --map-root-user --net true 2>/dev/null; then
  exec unshare --user --map-root-user --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec "$@"
