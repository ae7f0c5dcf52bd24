#!/usr/bin/env bash
# Stands in for the app binary when WebKitWebDriver launches it, so the start-up benchmark knows
# when the app was spawned: writes the wall-clock time in nanoseconds, then becomes the app.
date +%s%N > "$KORVANE_SPAWN_FILE"
exec "$KORVANE_REAL_BINARY" "$@"
