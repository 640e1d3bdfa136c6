#!/usr/bin/env bash
# The installer as a Windows user meets it, under Wine in a fresh prefix: a
# silent per-user install, the Start-menu shortcut and the "Apps & features"
# entry, the program started from the shortcut's target with only the
# installed folder to find its DLLs in, both worked examples typed with the
# keyboard and read back through the clipboard with a comma for the decimal
# separator (set in the regional settings), exit status 0 after closing, the
# program offered under "Open with" for .csv files (another program's entry and
# the type's default left as they were) with a command that opens a lot in its
# window, and a silent uninstall that leaves nothing behind and removes only
# its own entries.
#   e2e_installed.sh <installer.exe>      (on an X server: tests/with_xvfb.sh)
set -euo pipefail
installer=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/windows/e2e_common.sh
. "$here/e2e_common.sh"
wine=${VARLO_WINE64:-/usr/lib/wine/wine64}

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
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
for setting in 'sDecimal ,' 'sThousand .'; do
    # shellcheck disable=SC2086
    set -- $setting
    timeout 60 "$wine" reg add 'HKCU\Control Panel\International' /v "$1" /t REG_SZ /d "$2" /f \
        >/dev/null 2>&1 || fail "cannot set $1"
done

# What another program and the user set for .csv before the install.
classes='HKCU\Software\Classes'
reg() { timeout 60 "$wine" reg "$@" 2>/dev/null | tr -d '\r'; }
default_of() { reg query "$1" /ve | sed -n 's/^ *(Default) *REG_SZ *//p'; }
reg add "$classes\.csv" /ve /t REG_SZ /d Other.Sheet /f >/dev/null || fail "cannot set the .csv default"
reg add "$classes\.csv\OpenWithList\other.exe" /f >/dev/null || fail "cannot add another program"

timeout 180 "$wine" "$installer" /S || fail "the silent install failed"
user_dir=$WINEPREFIX/drive_c/users/$(id -un)
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Varlo Calculator/Varlo Calculator.lnk"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
target=$("$here/shortcut_target.py" "$shortcut")
case "$target" in
'C:\users\'*'\AppData\Local\Programs\Varlo Calculator\varlo-calculator.exe') ;;
*) fail "the shortcut points at '$target', not the per-user program folder" ;;
esac
program=$WINEPREFIX/drive_c/${target#C:\\}
program=${program//\\//}
[ -f "$program" ] || fail "the shortcut's target $program does not exist"
timeout 60 "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VarloCalculator' \
    /v UninstallString 2>/dev/null | grep -q 'uninstall.exe' || fail "no entry in Apps & features"

app_key="$classes\Applications\varlo-calculator.exe"
command=$(default_of "$app_key\shell\open\command")
[ "$command" = "\"$target\" \"%1\"" ] || fail "the registered command is '$command'"
reg query "$app_key\SupportedTypes" /v .csv | grep -q '\.csv' || fail "no .csv among the supported types"
reg query "$classes\.csv\OpenWithList\varlo-calculator.exe" >/dev/null || fail "not in .csv's Open with list"
[ "$(default_of "$classes\.csv")" = Other.Sheet ] || fail "the install changed the .csv default"

start_window_manager
"$wine" "$target" &
app=$!
# shellcheck disable=SC2034 # read by program_ended
program_pid=$app
main=$(wine_window 'Varlo Package Density Calculator' start)

xdotool key Return
wine_window 'CYLINDRICAL SHAPE' 'cylindrical button' >/dev/null
type_cylindrical_example
wait_long clipboard_is 368,4 || fail "cylindrical: the clipboard holds '$(clipboard)', not 368,4"
xdotool key alt+F4
wait_long has_no_window 'CYLINDRICAL SHAPE' || fail "Alt+F4 did not close the calculator"
wait_long focus_is "$main" || fail "the main window did not get the focus back"

# From the cylindrical button to the conical one.
xdotool key Tab Return
wine_window 'CONICAL SHAPE' 'conical button' >/dev/null
for value in 200 160 150 72 52; do
    xdotool type "$value"
    xdotool key Tab
done
xdotool type 1500
xdotool key Tab Return Tab ctrl+c
wait_long clipboard_is 444,3 || fail "conical: the clipboard holds '$(clipboard)', not 444,3"
xdotool key alt+F4
wait_long has_no_window 'CONICAL SHAPE' || fail "Alt+F4 did not close the conical calculator"
wait_long focus_is "$main" || fail "the main window did not get the focus back"

xdotool key alt+F4
wait_long program_ended || fail "Alt+F4 did not end the program"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "exit status $status"

# The registered command with a lot in place of %1, as Explorer runs it.
# (Not in Documents: Wine links that to the Unix home.)
mkdir -p "$WINEPREFIX/drive_c/lots"
cp "$here/../../examples/lot.csv" "$WINEPREFIX/drive_c/lots/lot.csv"
"$wine" "$target" 'C:\lots\lot.csv' &
app=$!
program_pid=$app
wine_window 'Check a lot: lot.csv' 'the registered command' >/dev/null
xdotool key alt+F4
wait_long program_ended || fail "Alt+F4 did not end the lot window's program"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "the lot window's program: exit status $status"

folder=$(dirname "$program")
timeout 120 "$wine" "$folder/uninstall.exe" /S || fail "the silent uninstall failed"
# The uninstaller runs on from a copy of itself.
wait_long test ! -e "$folder" || fail "the uninstall left $(find "$folder" | head -3)"
[ ! -e "$shortcut" ] || fail "the uninstall left the shortcut"
! timeout 60 "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VarloCalculator' \
    >/dev/null 2>&1 || fail "the uninstall left the Apps & features entry"
! reg query "$app_key" >/dev/null || fail "the uninstall left $app_key"
! reg query "$classes\.csv\OpenWithList\varlo-calculator.exe" >/dev/null ||
    fail "the uninstall left the program in .csv's Open with list"
reg query "$classes\.csv\OpenWithList\other.exe" >/dev/null || fail "the uninstall removed another program's entry"
[ "$(default_of "$classes\.csv")" = Other.Sheet ] || fail "the uninstall changed the .csv default"
echo "e2e: installed program, worked examples with a comma, Open with for .csv, uninstall: ok"
