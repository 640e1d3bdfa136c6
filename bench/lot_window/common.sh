# shellcheck shell=bash disable=SC2034,SC2154 # the caller sets and uses the names
# Sourced by the lot window's benchmarks after `top`, `build`, `rows` and
# `runs` are set: builds the probe and the command, makes the scratch folder
# `work` (removed on exit) and gives the window a settings and runtime folder
# of its own there, so no user setting shapes the figures.
cmake --build "$build" --target lot_window_probe varlo-density >/dev/null
probe=$build/bench/lot_window_probe
command=$build/cli/varlo-density
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR XDG_CONFIG_HOME
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
