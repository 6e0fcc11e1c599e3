#!/bin/sh
# Runs the command in a network namespace of its own with only a loopback device (127.0.0.1
# and ::1), so a window test owns port 8000 on both, whatever else on this machine uses it.
# As root a plain network namespace; otherwise one inside a user namespace of our own.
if [ "$(id -u)" = 0 ]; then
  exec unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
exec unshare --user --map-root-user --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
