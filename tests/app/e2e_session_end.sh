#!/usr/bin/env bash
# Runs the built program on the X server that tests/with_xvfb.sh started, as the desktop
# around it may treat it: with no display or a refused one, with no session bus,
# and ended by SIGTERM, SIGHUP or SIGINT while a calculator and an error box are
# open. Each start has a HOME and runtime folder of its own, which must stay
# empty, and no bus process may be left behind.
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS

# shellcheck source=tests/app/e2e_common.sh
. "$here/e2e_common.sh"

scratch=$(mktemp -d)
app=
wm=
owner=
trap '[ -z "$wm" ] || kill "$wm" 2>/dev/null; [ -z "$owner" ] || kill "$owner" 2>/dev/null
      [ -z "$app" ] || kill -9 "$app" 2>/dev/null; rm -rf "$scratch"' EXIT

# A fresh HOME and runtime folder for one start.
fresh_home() {
    home=$(mktemp -d "$scratch/home.XXXX")
    runtime=$(mktemp -d "$scratch/run.XXXX")
}

# Bus processes that a start under $home launched (they inherit its HOME).
bus_left_behind() {
    local pid
    for pid in $(pgrep -x dbus-daemon) $(pgrep -x dbus-launch); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "HOME=$home"; then
            echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline")"
        fi
    done
}

check_nothing_left() {
    local left
    left=$(bus_left_behind)
    [ -z "$left" ] || fail "$1: a bus was left behind: $left"
    [ -z "$(ls -A "$home")" ] || fail "$1: files left in HOME: $(cd "$home" && find . -mindepth 1)"
}

# ---- No display ---------------------------------------------------------------

# Runs the program with the environment changes and program options given
# (separated by --) where it can reach no display; it must say so in one line
# naming `expected` and exit with status 1 (not abort with a core dump).
check_no_display() {
    local description=$1 expected=$2 environment=() options=()
    shift 2
    while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    [ "$#" -eq 0 ] || shift
    options=("$@")
    fresh_home
    local status=0
    (cd "$scratch" && env "${environment[@]}" HOME="$home" XDG_RUNTIME_DIR="$runtime" \
        "$program" "${options[@]}" 2>"$scratch/stderr") || status=$?
    [ "$status" -eq 1 ] || fail "$description: exit status $status, not 1"
    [ "$(wc -l <"$scratch/stderr")" -eq 1 ] ||
        fail "$description: not one line on standard error: $(cat "$scratch/stderr")"
    grep -qF -- "$expected" "$scratch/stderr" ||
        fail "$description: '$(cat "$scratch/stderr")' does not name $expected"
    check_nothing_left "$description"
}

# A display number with neither a socket nor a lock file: no X server there,
# whichever numbers the X servers of this test and of others beside it took.
free_display() {
    local n
    for n in $(seq 90 999); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            echo ":$n"
            return
        fi
    done
    fail "no free display number"
}
nowhere=$(free_display)

check_no_display "no DISPLAY" DISPLAY -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
check_no_display "no X server" "\"$nowhere\"" DISPLAY="$nowhere"
check_no_display "no Wayland compositor" 'WAYLAND_DISPLAY="nowhere"' \
    -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=nowhere
check_no_display "refused authorisation" "\"$DISPLAY\"" XAUTHORITY=/dev/null
check_no_display "xcb chosen with -platform" DISPLAY \
    -u DISPLAY QT_QPA_PLATFORM=offscreen -- -platform xcb

# A platform that needs no display still starts, and SIGTERM ends it cleanly.
for platform in offscreen minimal; do
    fresh_home
    env --default-signal -u DISPLAY HOME="$home" XDG_RUNTIME_DIR="$runtime" \
        "$program" -platform "$platform" &
    app=$!
    wait_until catches "$app" TERM || fail "-platform $platform: SIGTERM never caught"
    kill -TERM "$app"
    status=0
    wait "$app" || status=$?
    app=
    [ "$status" -eq 0 ] || fail "-platform $platform: exit status $status after SIGTERM"
done

# ---- The session's end by a signal, with a calculator and an error box -------

jwm -f "$here/e2e.jwmrc" &
wm=$!
wait_until wm_running || fail "the window manager did not start"

# More digits than a double holds: pasting them raises an overflow, shown in
# the error box over the calculator.
printf '1%.0s' $(seq 400) | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
owner=$!

for signal in TERM HUP INT; do
    fresh_home
    # A background job starts with SIGINT ignored, which the program keeps:
    # this one is started as from a launcher, with every signal's default.
    HOME=$home XDG_RUNTIME_DIR=$runtime env --default-signal "$program" &
    app=$!
    focused_window 'Varlo Package Density Calculator' "$signal" >/dev/null
    xdotool key Return
    focused_window 'CYLINDRICAL SHAPE' "$signal" >/dev/null
    xdotool key ctrl+v
    wait_until has_window 'Varlo Calculator' || fail "$signal: no error box"

    catches "$app" "$signal" || fail "SIG$signal is not caught"
    kill "-$signal" "$app"
    program_pid=$app
    wait_until program_ended || fail "SIG$signal did not end the program"
    status=0
    wait "$app" || status=$?
    app=
    [ "$status" -eq 0 ] || fail "SIG$signal: exit status $status"
    check_nothing_left "SIG$signal"
done
echo "e2e: no display, no session bus and the session's end by signals: ok"
