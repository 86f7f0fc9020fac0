#!/usr/bin/env bash
# Builds Kiv! and opens it with the sample library of its program folder. Without a display
# (neither DISPLAY nor WAYLAND_DISPLAY set) it starts a virtual one, waits until the window has
# loaded the library, saves a screenshot as build/kiv-screenshot.png and stops again.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/common.sh

kiv_ensure_packages
kiv_configure build
kiv_build build kiv
app=$PWD/build/bin/kiv
# The start picture "kivbrand.bmp" is looked for in the current folder: the program folder has it.
appdir=$PWD/build/bin

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]]; then
  kiv_log "Starting $app"
  cd "$appdir"
  exec "$app"
fi

# The first display number without a server.
display=99
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do
  display=$((display + 1))
done
width=1280
height=800
shot=$PWD/build/kiv-screenshot.png
xvfb_pid=
app_pid=
cleanup() {
  set +e
  if [[ -n $app_pid ]]; then
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap cleanup EXIT

kiv_log "No display: starting Xvfb on :$display"
Xvfb ":$display" -screen 0 "${width}x${height}x24" -nolisten tcp >build/xvfb.log 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  xwininfo -root -display ":$display" >/dev/null 2>&1 && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat build/xvfb.log >&2; exit 1; }
  sleep 0.1
done
export DISPLAY=:$display

# Without a window manager nothing maximizes the window, so its size is given here. The
# settings go to a folder of their own, leaving the user's alone.
export XDG_CONFIG_HOME=$PWD/build/run-config
export XDG_RUNTIME_DIR=$PWD/build/run-runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
kiv_log "Starting $app"
(cd "$appdir" && exec "$app" -geometry "${width}x${height}+0+0") >build/kiv-run.log 2>&1 &
app_pid=$!

# The window is there once the server knows it by its caption. Loading the sample books takes a
# moment more: the screenshot is taken when two pictures half a second apart are the same.
found=
for _ in $(seq 150); do
  kill -0 "$app_pid" 2>/dev/null || { cat build/kiv-run.log >&2; echo "Kiv! ended early." >&2; exit 1; }
  if xwininfo -name "KiV !" >/dev/null 2>&1; then
    found=1
    break
  fi
  sleep 0.2
done
[[ -n $found ]] || { echo "The window did not appear." >&2; exit 1; }
previous=build/kiv-screenshot.prev.png
import -window root "$previous"
for _ in $(seq 20); do
  sleep 0.5
  import -window root "$shot"
  if [[ $(compare -metric AE "$previous" "$shot" null: 2>&1 || true) == 0 ]]; then
    break
  fi
  mv "$shot" "$previous"
done
rm -f "$previous"
kiv_log "Screenshot saved"
echo "$shot"
