#!/usr/bin/env bash
# Where the real program's windows stand under a real window manager: the outer
# frame of the main window centred on the desktop and each calculator's outer
# frame on the screen, within 2 pixels, from the first appearance on. Runs on
# the X server that tests/with_xvfb.sh started, once under each window manager named
# (default: openbox and jwm), measuring with xwininfo and the window manager's
# _NET_FRAME_EXTENTS (xprop).
#   e2e_placement.sh PROGRAM [openbox|jwm ...]
set -euo pipefail
program=$1
shift
managers=("$@")
[ ${#managers[@]} -gt 0 ] || managers=(openbox jwm)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tolerance=2

# shellcheck source=tests/app/e2e_common.sh
. "$here/e2e_common.sh"
has_extents() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }

# "x y width height" of the outer frame of window $1: the client's absolute
# position and size, grown by the frame extents the window manager reports.
outer_frame() {
    local info x y w h left right top bottom
    info=$(xwininfo -id "$1")
    x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    IFS=', ' read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= *//')
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

screen_size() { xwininfo -root | sed -n 's/^ *-geometry \([0-9]*\)x\([0-9]*\).*/\1 \2/p'; }

# Checks that window $1 (named $2) has its outer frame centred on the screen,
# and stays where it first appeared.
check_centred() {
    local id=$1 name=$2 first last sw sh x y w h ex ey
    wait_until has_extents "$id" || fail "$wm: no _NET_FRAME_EXTENTS on '$name'"
    first=$(outer_frame "$id")
    sleep 0.5
    last=$(outer_frame "$id")
    read -r sw sh < <(screen_size)
    read -r x y w h <<<"$last"
    ex=$(((sw - w) / 2))
    ey=$(((sh - h) / 2))
    echo "e2e: $wm: '$name' outer frame $w x $h at $x,$y (centred: $ex,$ey; first seen at ${first% * *})"
    [ "$first" = "$last" ] || fail "$wm: '$name' moved after it appeared: $first -> $last"
    if [ $((x - ex)) -gt $tolerance ] || [ $((ex - x)) -gt $tolerance ] ||
        [ $((y - ey)) -gt $tolerance ] || [ $((ey - y)) -gt $tolerance ]; then
        fail "$wm: '$name' is not centred"
    fi
}

run_under() {
    wm=$1
    case "$wm" in
    openbox) openbox --sm-disable --config-file "$here/e2e_placement.openbox.xml" & ;;
    jwm) jwm -f "$here/e2e.jwmrc" & ;;
    *) fail "unknown window manager $wm" ;;
    esac
    wm_pid=$!
    wait_until wm_running || fail "$wm did not start"

    "$program" &
    app=$!
    program_pid=$app
    wait_until has_window 'Varlo Package Density Calculator' || fail "$wm: no main window"
    main=$(visible_window 'Varlo Package Density Calculator')
    check_centred "$main" 'Varlo Package Density Calculator'
    wait_until focus_is "$main" || fail "$wm: the main window did not get the focus"

    # Enter opens the cylindrical calculator; Right then Enter the conical one.
    local keys caption calculator
    for keys in Return "Right Return"; do
        [ "$keys" = Return ] && caption='CYLINDRICAL SHAPE' || caption='CONICAL SHAPE'
        # shellcheck disable=SC2086 # the keys are separate words on purpose
        xdotool key $keys
        wait_until has_window "$caption" || fail "$wm: no '$caption'"
        calculator=$(visible_window "$caption")
        check_centred "$calculator" "$caption"
        wait_until focus_is "$calculator" || fail "$wm: '$caption' did not get the focus"
        xdotool key alt+F4
        wait_until has_no_window "$caption" || fail "$wm: Alt+F4 did not close '$caption'"
        wait_until focus_is "$main" || fail "$wm: the main window did not get the focus back"
    done

    xdotool key alt+F4
    wait_until program_ended || fail "$wm: Alt+F4 did not end the program"
    wait "$app" || fail "$wm: exit status $?"
    app=
    kill "$wm_pid"
    wait "$wm_pid" 2>/dev/null || true
    wm_pid=
}

export QT_QPA_PLATFORM=xcb
runtime_dir=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime_dir
app=
wm_pid=
trap '[ -z "$app" ] || kill "$app" 2>/dev/null; [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null; rm -rf "$runtime_dir"' EXIT
for wm in "${managers[@]}"; do
    run_under "$wm"
done
echo "e2e: outer frames centred under ${managers[*]}: ok"
