#!/usr/bin/env bash
# How much of one core intro takes at 70 Hz on private Xvfb screens: its user
# plus system time from /proc/PID/stat over SECONDS, TIMES in a row, the median
# of them printed, for every screen size, full-screen and in its default
# window, on the software path and on the GPU path forced (under Xvfb that is
# OpenGL on llvmpipe, on the processor too). Then the same on Wayland, in a
# headless sway with a 1920x1080 output at each of SCALES (as nobody where
# this runs as root: sway will not run as root). A benchmark, not a test: the
# machine may be shared, hence the repetitions and the median.
# Usage: scripts/intro-cpu.sh [INTRO] [SECONDS] [TIMES]
# SIZES, PLACES, RENDERERS and SCALES in the environment narrow the table, e.g.
# SIZES=3840x2160 PLACES=full RENDERERS=software SCALES= scripts/intro-cpu.sh
set -euo pipefail

intro=${1:-build/src/platform/sdl/intro}
seconds=${2:-4}
times=${3:-5}
sizes=${SIZES:-1280x1024 1920x1080 2560x1440 3840x2160}
places=${PLACES:-full window}
renderers=${RENDERERS:-software gpu}
scales=${SCALES-1 2}
[[ -x $intro ]] || { echo "no program at $intro (make build first)" >&2; exit 1; }

folder=$(mktemp -d)
xvfb_pid=
sway_pid=
intro_pid=
stop_intro() { [[ -n $intro_pid ]] && kill "$intro_pid" 2>/dev/null && wait "$intro_pid" 2>/dev/null; intro_pid=; }
stop_xvfb() { [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; xvfb_pid=; }
stop_sway() { [[ -n $sway_pid ]] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null; sway_pid=; }
runtime=
finish() { stop_intro || true; stop_xvfb || true; stop_sway || true; rm -rf "$folder" ${runtime:+"$runtime"}; }
trap finish EXIT

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$intro_pid/stat"; }

# The median share of a core of the running intro over TIMES intervals.
measure() {
  local shares=() before after start end
  for _ in $(seq "$times"); do
    before=$(cpu_ticks); start=$(date +%s.%N)
    sleep "$seconds"
    after=$(cpu_ticks); end=$(date +%s.%N)
    shares+=("$(awk -v t="$((after - before))" -v hz="$ticks_per_second" -v a="$start" -v b="$end" \
      'BEGIN { printf "%.3f", t / hz / (b - a) }')")
  done
  printf '%s\n' "${shares[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# One row: the intro started with ENV... and the arguments for PLACE and RENDERER, measured.
row() {
  local screen=$1 place=$2 renderer=$3
  shift 3
  local args=(--renderer "$renderer")
  [[ $place == window ]] && args+=(--window)
  env "$@" "$intro" "${args[@]}" </dev/null &
  intro_pid=$!
  sleep 2 # past start-up
  printf '%-16s %-6s %-9s %s\n' "$screen" "$place" "$renderer" "$(measure)"
  stop_intro
}

printf '%-16s %-6s %-9s %s\n' screen place renderer "core (median of $times x ${seconds} s)"
for size in $sizes; do
  rm -f "$folder/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s $folder/display ]] && break; sleep 0.1; done
  [[ -s $folder/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
  for place in $places; do
    for renderer in $renderers; do
      row "$size" "$place" "$renderer" DISPLAY=":$(cat "$folder/display")"
    done
  done
  stop_xvfb
done

[[ -n $scales ]] || exit 0
# Its own folder, outside ours, which only we may enter.
runtime=$(mktemp -d)
printf 'xwayland disable\noutput HEADLESS-1 mode 1920x1080\ndefault_border none\nfor_window [app_id="intro"] floating enable\n' \
  >"$runtime/config"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  chown -R nobody:nogroup "$runtime"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 "${as_user[@]}" sway -c "$runtime/config" >"$folder/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 100); do compgen -G "$runtime/sway-ipc.*" >/dev/null && break; sleep 0.1; done
sway=(env XDG_RUNTIME_DIR="$runtime" SWAYSOCK="$(compgen -G "$runtime/sway-ipc.*" || true)")
"${sway[@]}" swaymsg -t get_outputs >/dev/null 2>&1 || { echo "sway did not start" >&2; exit 1; }
socket=$(cd "$runtime" && compgen -G 'wayland-[0-9]*' | grep -v lock | head -1)
for scale in $scales; do
  "${sway[@]}" swaymsg output HEADLESS-1 mode 1920x1080 scale "$scale" >/dev/null
  for place in $places; do
    for renderer in $renderers; do
      row "1920x1080 x$scale" "$place" "$renderer" -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket"
    done
  done
done
