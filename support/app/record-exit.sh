#!/usr/bin/env bash
# Stands in for the app binary when a test needs the app's exit status, which
# WebKitWebDriver (the app's parent) does not report: runs the app, then writes the status.
"$KORVANE_REAL_BINARY" "$@"
echo $? > "$KORVANE_EXIT_FILE"
