# shellcheck shell=bash disable=SC2154 # the sourcing script sets here, tools, runs and the commands
# Shared by the start-up benchmarks (sourced): the probe, and the alternating
# runs and the table that set the program beside the minimal Qt Widgets window.
# The sourcing script sets `here` (this folder), `tools` (a folder for the
# probe and the figures), `runs`, and the arrays `program_command` and
# `floor_command` before it calls compare_startup.

startup_aim=1.25

build_startup_probe() {
    mkdir -p "$tools"
    if [ ! -x "$tools/startup_probe" ] || [ "$here/startup_probe.cpp" -nt "$tools/startup_probe" ]; then
        g++ -std=c++20 -O2 -Wall -Wextra -Werror "$here/startup_probe.cpp" -lX11 -o "$tools/startup_probe"
    fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Prints the table for the desktop as it is now, headed $1, the program named
# $2 in it.
compare_startup() {
    local where=$1 name=$2 program_ms program_kib program_cpu floor_ms floor_kib floor_cpu
    : >"$tools/program.txt"
    : >"$tools/floor.txt"
    # One warm-up run each fills the page cache (and under Wine starts Wine's
    # own processes), then the two alternate.
    "$tools/startup_probe" 'Varlo Package Density Calculator' "${program_command[@]}" >/dev/null
    "$tools/startup_probe" 'Varlo Startup Floor' "${floor_command[@]}" >/dev/null
    for _ in $(seq "$runs"); do
        "$tools/startup_probe" 'Varlo Package Density Calculator' "${program_command[@]}" \
            >>"$tools/program.txt"
        "$tools/startup_probe" 'Varlo Startup Floor' "${floor_command[@]}" >>"$tools/floor.txt"
    done
    program_ms=$(cut -d' ' -f1 "$tools/program.txt" | median)
    program_kib=$(cut -d' ' -f2 "$tools/program.txt" | median)
    program_cpu=$(cut -d' ' -f3 "$tools/program.txt" | median)
    floor_ms=$(cut -d' ' -f1 "$tools/floor.txt" | median)
    floor_kib=$(cut -d' ' -f2 "$tools/floor.txt" | median)
    floor_cpu=$(cut -d' ' -f3 "$tools/floor.txt" | median)

    printf '%s, median of %d runs\n' "$where" "$runs"
    printf '%-28s %14s %14s %16s\n' "" "viewable (ms)" "CPU (ms)" "resident (KiB)"
    printf '%-28s %14s %14s %16s\n' "$name" "$program_ms" "$program_cpu" "$program_kib"
    printf '%-28s %14s %14s %16s\n' "minimal Qt Widgets window" "$floor_ms" "$floor_cpu" "$floor_kib"
    awk -v a="$program_ms" -v b="$floor_ms" -v c="$program_kib" -v d="$floor_kib" \
        -v e="$program_cpu" -v f="$floor_cpu" -v aim="$startup_aim" \
        'BEGIN { printf "%-28s %14.2f %14.2f %16.2f   (aim: at most %s)\n", "ratio", a / b, e / f, c / d, aim }'
}
