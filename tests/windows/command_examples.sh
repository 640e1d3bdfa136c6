#!/usr/bin/env bash
# varlo-density.exe under Wine: the worked examples, two errors, the example lot and,
# in a Wine prefix of its own, the comma that the user's regional settings ask
# for. A result or a message ends with CRLF, as Windows console programs write
# them; a lot's CSV keeps the lot's own line ends, on standard output as in a file.
#   command_examples.sh <wine-run> <varlo-density.exe> <examples folder> [<Linux varlo-density>]
# With the Linux program given, the lot's rows must be the same bytes.
set -euo pipefail
wine_run=$1
density=$2
examples=$3
linux_density=${4:-}
work=$(mktemp -d)
trap 'WINEPREFIX=$work/comma timeout 20 /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
    echo "command_examples: $*" >&2
    exit 1
}

# Runs the command; sets status, out and err (CRs kept).
run() {
    status=0
    timeout 60 "$wine_run" "$density" "$@" >"$work/out" 2>"$work/err" || status=$?
    out=$(cat -A "$work/out")
    err=$(cat -A "$work/err")
}

expect() {
    local want_status=$1 want_out=$2 want_err=$3
    shift 3
    run "$@"
    [ "$status" -eq "$want_status" ] || fail "$*: status $status, not $want_status"
    [ "$out" = "$want_out" ] || fail "$*: printed '$out', not '$want_out'"
    [ "$err" = "$want_err" ] || fail "$*: said '$err', not '$want_err'"
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

expect 0 '368.4^M$' '' cylindrical 180 60 150 1250
expect 0 '469.1^M$' '' cylindrical 152.9 60 155 1129.6
expect 0 '444.3^M$' '' conical 200 160 150 72 52 1500
expect 1 '' 'varlo-density: no yarn weight^M$' cylindrical 180 60 150 0
expect 2 '' "varlo-density: TRAVERSE: invalid number '1.2.3'^M\$"$'\n'"Try 'varlo-density --help' for more information.^M\$" \
    cylindrical 180 60 1.2.3 1250

lot=$(windows_path "$examples/lot.csv")
run --summary --range 350:450 "$lot"
[ "$status" -eq 1 ] || fail "example lot: status $status, not 1 (it has odd rows)"
grep -q ',ok$' "$work/out" || fail "example lot: no ok row"
! grep -q $'\r' "$work/out" || fail "example lot: a CR in the rows of a lot with LF line ends"
grep -q 'rows read: ' "$work/err" || fail "example lot: no summary"
if [ -n "$linux_density" ]; then
    linux_status=0
    "$linux_density" --summary --range 350:450 "$examples/lot.csv" >"$work/linux-out" \
        2>"$work/linux-err" || linux_status=$?
    [ "$linux_status" -eq "$status" ] || fail "example lot: status $status on Windows, $linux_status on Linux"
    cmp -s "$work/out" "$work/linux-out" || fail "example lot: output differs from Linux"
fi

# The lot as a Windows spreadsheet saves it, with CRLF: every row ends with one
# CR LF, read from a file or from standard input, written to standard output or
# to a file.
sed 's/$/\r/' "$examples/lot.csv" >"$work/crlf.csv"
crlf=$(windows_path "$work/crlf.csv")
timeout 60 "$wine_run" "$density" "$crlf" -o "$(windows_path "$work/crlf-out.csv")" 2>/dev/null || true
grep -q ',ok'$'\r''$' "$work/crlf-out.csv" || fail "CRLF lot: no ok row ending with CRLF"
for source in "$crlf" -; do
    status=0
    timeout 60 "$wine_run" "$density" "$source" <"$work/crlf.csv" >"$work/out" 2>/dev/null || status=$?
    [ "$status" -eq 1 ] || fail "CRLF lot from $source: status $status, not 1"
    cmp -s "$work/out" "$work/crlf-out.csv" ||
        fail "CRLF lot from $source: standard output differs from the file: $(grep -c $'\r\r' "$work/out") rows end with CR CR LF"
done

# A user whose regional settings write 1.234,5.
export WINEPREFIX=$work/comma
"$wine_run" reg add 'HKCU\Control Panel\International' /v sDecimal /t REG_SZ /d , /f >/dev/null 2>&1
"$wine_run" reg add 'HKCU\Control Panel\International' /v sThousand /t REG_SZ /d . /f >/dev/null 2>&1
expect 0 '368,4^M$' '' cylindrical 180 60 150 1250
expect 0 '469,1^M$' '' cylindrical 152,9 60 155 1129,6
expect 0 '442,0^M$' '' conical 200,5 169,8 145 68 50 1.553,1
echo "command_examples: ok"
