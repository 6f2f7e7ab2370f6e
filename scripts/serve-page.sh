#!/usr/bin/env bash
# Serves the web page of the folder on 127.0.0.1 until stopped, with python3's
# server, and prints the address: index.html at / and by name, and intro.html,
# the same page; any other path, and so the rest of the build folder, is not
# found. Port 0 takes any free one. A port that is no number from 0 to 65535,
# or that is taken, is one line and status 1.
# Usage: scripts/serve-page.sh FOLDER PORT
set -euo pipefail
folder=$1
port=$2
if [[ ! $port =~ ^[0-9]{1,5}$ ]] || ((10#$port > 65535)); then
  echo "web-run: the port '$port' is not a number from 0 to 65535 (WEB_PORT=...)" >&2
  exit 1
fi
exec python3 -u -c '
import functools, http.server, sys, urllib.parse
folder, port = sys.argv[1], int(sys.argv[2])
page_paths = {"/": "/index.html", "/index.html": "/index.html", "/intro.html": "/intro.html"}

class PageOnly(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path not in page_paths:
            self.send_error(404)
            return None
        self.path = urllib.parse.urlunsplit(url._replace(path=page_paths[url.path]))
        return super().send_head()

handler = functools.partial(PageOnly, directory=folder)
try:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
except OSError as e:
    sys.exit(f"web-run: cannot serve on 127.0.0.1 port {port}: {e.strerror}; another port: WEB_PORT=...")
print(f"Serving the page of {folder} on 127.0.0.1 port {server.server_port} (http://127.0.0.1:{server.server_port}/); Ctrl-C stops it")
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
' "$folder" "$((10#$port))"
