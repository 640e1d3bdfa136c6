#!/usr/bin/env bash
# Runs a command on an X server of its own, so that tests that need one run
# side by side: Xvfb chooses a free display number itself and reports it
# (-displayfd), where xvfb-run --auto-servernum guesses one and can collide.
# The command also gets configuration, cache and runtime folders of its own,
# so that programs running beside it share no settings.
#   with_xvfb.sh [--screen WxHxD] command [argument...]
set -euo pipefail
screen=1280x1024x24
if [ "${1:-}" = --screen ]; then
    screen=$2
    shift 2
fi

work=$(mktemp -d)
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server loads every cookie of its -auth file, whatever display the entry
# names, so the cookie can be written before the display number is known.
cookie=$(mcookie)
touch "$work/server-auth" "$work/Xauthority"
xauth -q -f "$work/server-auth" add :0 . "$cookie"
# -noreset: a script that runs one window manager after another leaves the
# server without clients in between, and a resetting server refuses the next
# connection for a moment.
Xvfb -displayfd 3 -auth "$work/server-auth" -nolisten tcp -noreset -screen 0 "$screen" \
    3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
tries=600
until grep -q '^[0-9]' "$work/display" 2>/dev/null; do
    if ! kill -0 "$xvfb" 2>/dev/null || [ "$tries" -eq 0 ]; then
        cat "$work/xvfb.log" >&2
        echo "with_xvfb: Xvfb did not start" >&2
        exit 1
    fi
    tries=$((tries - 1))
    sleep 0.05
done
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
export XAUTHORITY=$work/Xauthority
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

status=0
"$@" || status=$?
exit "$status"
