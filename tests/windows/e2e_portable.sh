#!/usr/bin/env bash
# The portable zip on its own, as on a Windows machine that never saw the build:
# unpacked into a fresh Wine prefix whose Z: drive (Wine's view of the whole
# Unix tree, build and Qt cache included) is taken away, so that the programs
# find only the zip's own files. The command's worked example gives 368.4, the
# main window and the lot window open examples/lot.csv, Qt loads its platform,
# style and image plugins from the folder (watched through Wine's loaddll
# trace: a missing style or image plugin makes Qt fall back silently), no DLL
# is missing, and running the programs registers nothing.
#   e2e_portable.sh <zip> <examples folder>      (on an X server: tests/with_xvfb.sh)
set -euo pipefail
zip=$(realpath "$1")
examples=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/windows/e2e_common.sh
. "$here/e2e_common.sh"
wine=${VARLO_WINE64:-/usr/lib/wine/wine64}

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH QT_QPA_PLATFORM
app=
wm=
cleanup() {
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    [ -z "$wm" ] || kill "$wm" 2>/dev/null || true
    timeout 30 /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

timeout 180 "$wine" wineboot --init >/dev/null 2>&1 || fail "no Wine prefix"
timeout 30 /usr/lib/wine/wineserver -w || true
# Only C: is left; nothing else of the machine is reachable from Windows.
for drive in "$WINEPREFIX"/dosdevices/*:; do
    [ "$(basename "$drive")" = c: ] || rm -f "$drive"
done
python3 -m zipfile -e "$zip" "$WINEPREFIX/drive_c/" || fail "cannot unpack $zip"
name=$(basename "$zip" .zip)
[ -f "$WINEPREFIX/drive_c/$name/varlo-calculator.exe" ] || fail "the zip has no $name\\varlo-calculator.exe"
folder="C:\\$name"
mkdir "$WINEPREFIX/drive_c/lots"
cp "$examples/lot.csv" "$WINEPREFIX/drive_c/lots/lot.csv"

registry_classes() { timeout 60 "$wine" reg query 'HKCU\Software\Classes' /s 2>/dev/null | tr -d '\r' || true; }
before=$(registry_classes)

# Every DLL loaded goes to Wine's trace on standard error.
trace=err+all,+loaddll
out=$(WINEDEBUG=$trace timeout 60 "$wine" "$folder\\varlo-density.exe" cylindrical 180 60 150 1250 \
    2>>"$work/loaded.log" | tr -d '\r') || fail "varlo-density.exe failed: $(tail -5 "$work/loaded.log")"
[ "$out" = 368.4 ] || fail "the worked example gave '$out', not 368.4"

start_window_manager
run_traced() {
    WINEDEBUG=$trace "$wine" "$@" 2>>"$work/loaded.log" &
    app=$!
    # shellcheck disable=SC2034 # read by program_ended
    program_pid=$app
}
close_and_wait() {
    local status=0
    xdotool key alt+F4
    wait_long program_ended || fail "$1: Alt+F4 did not end the program"
    wait "$app" || status=$?
    app=
    [ "$status" -eq 0 ] || fail "$1: exit status $status"
}

run_traced "$folder\\varlo-calculator.exe"
wine_window 'Varlo Package Density Calculator' 'the main window' >/dev/null
close_and_wait 'the main window'
run_traced "$folder\\varlo-calculator.exe" 'C:\lots\lot.csv'
wine_window 'Check a lot: lot.csv' 'the lot window' >/dev/null
close_and_wait 'the lot window'

# The folder's own DLLs (Qt, libcsv, the MinGW runtime), the Windows platform
# and the style, each loaded from the folder.
loaded() { grep -i 'Loaded L".*\\\\'"$1"'" at .*: native' "$work/loaded.log" | grep -qiF "$name"; }
for dll in qwindows.dll qwindowsvistastyle.dll $(cd "$WINEPREFIX/drive_c/$name" && ls -- *.dll); do
    loaded "$dll" || fail "$dll was not loaded from the folder; loaded: $(grep -o 'Loaded L"[^"]*"' "$work/loaded.log" | sort -u)"
done
if grep -E '^[0-9a-f]+:err:module' "$work/loaded.log" >&2; then
    fail "a DLL could not be loaded (above)"
fi
[ "$(registry_classes)" = "$before" ] || fail "running the portable programs changed HKCU\\Software\\Classes"
echo "e2e: the portable folder alone: worked example, main and lot windows, its own plugins: ok"
