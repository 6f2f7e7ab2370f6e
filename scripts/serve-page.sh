#!/usr/bin/env bash
# Serves the web page's folder on 127.0.0.1 until stopped; python3's server
# prints the address. Port 0 takes any free one.
# Usage: scripts/serve-page.sh FOLDER PORT
set -euo pipefail
exec python3 -u -m http.server "$2" --bind 127.0.0.1 --directory "$1"
