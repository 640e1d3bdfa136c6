# shellcheck shell=bash
# Shell helpers shared by the scripts of tools/; sourced, never run.
# Each script sets its own `set -euo pipefail`; these functions rely on it.

# The release build with line tables for its debugging information (-g1, the
# same to GCC and Clang), for the trees of the test run that nobody steps
# through: backtraces and sanitizer reports keep their files and lines, and
# the compilers do less work than for full debugging information.
# shellcheck disable=SC2034 # used by the scripts that source this
line_tables_build=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

# One compiler per core for every `cmake --build` of these scripts, Qt for
# Windows' included. Ninja's own default, two more, costs more than it gains:
# on two idle cores the lot window's and calculators' libraries took 145 and
# 157 s (282 and 307 CPU-s) with two jobs against 165 and 189 s (321 and 368
# CPU-s) with four, each compiler's memory evicting the other's from the
# caches. A value of the caller's own is kept.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# How to run a command as root: `env` when already root, `sudo` when sudo may
# be used without asking again (its timestamp is valid). Fails otherwise.
root_command() {
    if [ "$(id -u)" -eq 0 ]; then
        echo env
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        echo sudo
    else
        return 1
    fi
}

# Sets `as_root` for the steps that need root, or ends the script naming
# `why`. Without root, sudo is asked once, here, and its timestamp is kept
# fresh until the script ends, so that a long run never finds it expired at
# its last step; the script's EXIT trap calls `stop_root_keeper`.
as_root=
root_keeper=
take_root() {
    local why=$1
    [ -z "$as_root" ] || return 0
    if [ "$(id -u)" -eq 0 ]; then
        as_root="env"
        return 0
    fi
    if ! command -v sudo >/dev/null 2>&1; then
        echo "$why needs root: run this as root or install sudo" >&2
        exit 1
    fi
    sudo -v || { echo "$why needs root, and sudo refused" >&2; exit 1; }
    as_root=sudo
    (while sleep 50 && kill -0 $$ 2>/dev/null; do sudo -n -v || exit 0; done) \
        </dev/null >/dev/null 2>&1 &
    root_keeper=$!
}

stop_root_keeper() {
    [ -z "$root_keeper" ] || kill "$root_keeper" 2>/dev/null || true
    root_keeper=
}

# The deb822 source files apt reads, this project's own additions left out.
apt_stanza_files() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && [ "$(basename "$file")" != varlo-deb-src.sources ] && echo "$file"
    done
    return 0
}

# The one-line source files apt reads, this project's own additions left out.
apt_one_line_files() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && [ "$(basename "$file")" != varlo-deb-src.list ] && echo "$file"
    done
    return 0
}

# The machine's enabled one-line entries of the given type (deb or deb-src).
apt_one_line_entries() {
    local type=$1 files
    mapfile -t files < <(apt_one_line_files)
    [ ${#files[@]} -gt 0 ] || return 0
    # Comments and blank lines are not entries; `deb-src` is not `deb`.
    awk -v type="$type" '$1 == type { print }' "${files[@]}"
}

# The machine's enabled deb822 stanzas whose Types name `type`, each followed
# by a blank line. Field names are case-insensitive and `Enabled: no` turns a
# stanza off, as apt reads them.
apt_stanzas() {
    local type=$1 files
    mapfile -t files < <(apt_stanza_files)
    [ ${#files[@]} -gt 0 ] || return 0
    awk -v type="$type" '
        BEGIN { RS = ""; ORS = "\n\n" }
        {
            n = split($0, lines, "\n")
            has_type = 0
            enabled = 1
            for (i = 1; i <= n; i++) {
                line = lines[i]
                if (line ~ /^#/) continue
                colon = index(line, ":")
                if (!colon) continue
                field = tolower(substr(line, 1, colon - 1))
                value = tolower(substr(line, colon + 1))
                gsub(/^[ \t]+|[ \t]+$/, "", value)
                if (field == "types") {
                    count = split(value, types, /[ \t]+/)
                    for (t = 1; t <= count; t++) if (types[t] == type) has_type = 1
                }
                if (field == "enabled" && value == "no") enabled = 0
            }
            if (has_type && enabled) print
        }' "${files[@]}"
}

# The source entries apt lacks for the machine's binary ones, in both forms:
# prints `list` or `sources` lines for the file of each form, as
# "<form> <line>". An entry that already has its deb-src twin is left out.
deb_src_entries() {
    local line existing
    existing=$(apt_one_line_entries deb-src)
    apt_one_line_entries deb | while IFS= read -r line; do
        line="deb-src${line#*deb}"
        if ! grep -qxF -- "$line" <<<"$existing"; then
            echo "list $line"
        fi
    done
    # Stanzas naming both types already give the sources.
    apt_stanzas deb | awk '
        BEGIN { RS = "" }
        {
            n = split($0, lines, "\n")
            both = 0
            for (i = 1; i <= n; i++) {
                if (tolower(lines[i]) ~ /^types:/ && tolower(lines[i]) ~ /[ \t]deb-src([ \t]|$)/) both = 1
            }
            if (both) next
            for (i = 1; i <= n; i++) {
                line = lines[i]
                if (tolower(line) ~ /^types:/) line = "Types: deb-src"
                print "sources " line
            }
            print "sources "
        }'
}

# Makes apt know the source packages of the archives it installs from, by
# writing /etc/apt/sources.list.d/varlo-deb-src.{list,sources} from the
# machine's binary entries of either form, and updates apt's lists when they
# changed. Running it again changes nothing. Needs root (root_command).
ensure_deb_src() {
    local as_root entries form content file changed=0
    entries=$(deb_src_entries)
    if [ -z "$entries" ] && [ -z "$(apt_one_line_entries deb-src)$(apt_stanzas deb-src)" ]; then
        echo "no apt sources to take deb-src entries from in /etc/apt" >&2
        return 1
    fi
    for form in list sources; do
        file=/etc/apt/sources.list.d/varlo-deb-src.$form
        content=$(sed -n "s/^$form //p" <<<"$entries")
        if [ -z "$content" ]; then
            [ -e "$file" ] || continue
        elif [ -f "$file" ] && [ "$(cat "$file")" = "$content" ]; then
            continue
        fi
        as_root=$(root_command) || {
            echo "apt needs deb-src entries in $file; run this as root or with sudo" >&2
            return 1
        }
        if [ -z "$content" ]; then
            $as_root rm -f "$file"
        else
            echo "adding deb-src entries in $file" >&2
            printf '%s\n' "$content" | $as_root tee "$file.new" >/dev/null
            $as_root mv "$file.new" "$file"
        fi
        changed=1
    done
    if [ "$changed" = 1 ]; then
        $as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 update -q >&2
    fi
}

# Runs a step of a script and says how long it took (`timed <what>
# <command...>`), so that a run's log shows where its time goes within a phase.
timed() {
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "${phase_prefix:-varlo}: $what took $((SECONDS - start)) s" >&2
}

# Phases of a long run: `phase <name> <command...>` runs the command, prints
# its wall and CPU time when it ends, and keeps them for `phase_table`. The
# command runs as a plain statement, so that `set -e` stays in force inside it;
# a phase that fails ends the script, and phase_table (from an EXIT trap) shows
# it unfinished. The CPU time is the script's and its children's, user and
# system: on a machine the run keeps busy, it says where a shorter run has to
# save, which the wall times of phases sharing the machine do not.
phase_names=()
phase_seconds=()
phase_cpu=()
phase_current=
phase_started=0
phase_cpu_started=0
phase_prefix=${phase_prefix:-varlo}
# CPU time a phase waited for that belongs to a phase of its own (a build in
# the background that it reaped), kept out of the phase's own figure.
phase_cpu_elsewhere=0

minutes_seconds() {
    printf '%d:%02d' $(($1 / 60)) $(($1 % 60))
}

# The CPU seconds the script (its main shell, whichever subshell asks) and the
# children it has waited for have used.
cpu_seconds() {
    local stat ticks
    read -r -a stat <"/proc/$$/stat"
    ticks=$(getconf CLK_TCK)
    # Fields 14 to 17: user and system time, its own and its waited-for
    # children's; the command name before them is the shell's, without spaces.
    echo $(((stat[13] + stat[14] + stat[15] + stat[16]) / ticks))
}

phase() {
    local name=$1 start=$SECONDS
    shift
    echo "$phase_prefix: == $name" >&2
    phase_current=$name
    phase_started=$start
    phase_cpu_started=$(cpu_seconds)
    phase_cpu_elsewhere=0
    "$@"
    phase_current=
    phase_done "$name" $((SECONDS - start)) \
        $(($(cpu_seconds) - phase_cpu_started - phase_cpu_elsewhere))
}

# Records a phase timed elsewhere (one that ran in the background):
# `phase_done <name> <wall seconds> <CPU seconds>`.
phase_done() {
    phase_names+=("$1")
    phase_seconds+=("$2")
    phase_cpu+=("$3")
    echo "$phase_prefix: $1 took $(minutes_seconds "$2") ($3 CPU-s)" >&2
}

# The wall and CPU time of every phase so far and of the whole run (bash's
# SECONDS, from the script's start).
phase_table() {
    local i
    if [ -n "$phase_current" ]; then
        phase_names+=("$phase_current (FAILED or interrupted)")
        phase_seconds+=($((SECONDS - phase_started)))
        phase_cpu+=($(($(cpu_seconds) - phase_cpu_started)))
        phase_current=
    fi
    [ ${#phase_names[@]} -gt 0 ] || return 0
    echo "$phase_prefix: wall time (min:s) and CPU time (user and system, s) by phase" >&2
    for i in "${!phase_names[@]}"; do
        printf '  %8s  %7s  %s\n' "$(minutes_seconds "${phase_seconds[$i]}")" "${phase_cpu[$i]}" \
            "${phase_names[$i]}" >&2
    done
    printf '  %8s  %7s  %s\n' "$(minutes_seconds "$SECONDS")" "$(cpu_seconds)" "the whole run" >&2
}
