#!/usr/bin/env bash
# Launches the built app. Without a display it runs under Xvfb and saves a screenshot of
# the window after start-up, so a headless machine still shows it working.
set -euo pipefail
cd "$(dirname "$0")/.."
app=build/korvane

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$app" "$@"
fi

echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): running Korvane under Xvfb."
workdir=$(mktemp -d)
exec 3> >(cat > "$workdir/display")
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
app_pid=
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for _ in $(seq 100); do
  [[ -s "$workdir/display" ]] && break
  sleep 0.1
done
[[ -s "$workdir/display" ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$workdir/display")"

KORVANE_REPORT_LOAD=1 "$app" "$@" 2> >(tee "$workdir/app.log" >&2) &
app_pid=$!
for _ in $(seq 300); do
  grep -q "document loaded" "$workdir/app.log" 2>/dev/null && break
  kill -0 "$app_pid" 2>/dev/null || { echo "Korvane exited during start-up" >&2; exit 1; }
  sleep 0.1
done
sleep 1  # let the first frame paint
screenshot=build/korvane-screenshot.png
import -window root "$screenshot"
echo "Korvane is running on $DISPLAY; screenshot of the window: $screenshot"
echo "Press Ctrl-C to quit."
wait "$app_pid"
