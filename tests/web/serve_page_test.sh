#!/usr/bin/env bash
# make web-run's server (scripts/serve-page.sh): a port that is taken or no
# port at all is one line on standard error and status 1, with nothing
# served; a free one serves the page at the address it prints, and nothing
# else of its folder (a build folder: CMakeCache.txt and the like).
# usage: serve_page_test.sh SERVE_PAGE
set -euo pipefail

serve=$1
fail() { echo "serve-page test: $*" >&2; exit 1; }
work=$(mktemp -d)
holder=
trap '[[ -z $holder ]] || kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/page" "$work/page/sub"
echo page >"$work/page/index.html"
echo same page >"$work/page/intro.html"
echo cache >"$work/page/CMakeCache.txt"
echo other >"$work/page/sub/index.html"
echo outside >"$work/outside.html"

# A port that another program listens on, for as long as the test runs.
python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
print(s.getsockname()[1], flush=True)
time.sleep(600)' >"$work/taken" &
holder=$!
for _ in $(seq 100); do [[ -s $work/taken ]] && break; sleep 0.1; done
taken=$(cat "$work/taken")
[[ -n $taken ]] || fail "no port could be taken for the test"

# port | what the one line says
cases=(
  "$taken|cannot serve on 127.0.0.1 port $taken: Address already in use"
  "99999|not a number from 0 to 65535"
  "-1|not a number from 0 to 65535"
  "80a|not a number from 0 to 65535"
)
for case in "${cases[@]}"; do
  port=${case%%|*}
  said=${case#*|}
  status=0
  timeout 10 "$serve" "$work" "$port" >"$work/out" 2>"$work/err" || status=$?
  [[ $status -eq 1 ]] || fail "port $port: status $status, not 1"
  [[ ! -s $work/out ]] || fail "port $port: printed on standard output: $(cat "$work/out")"
  [[ $(wc -l <"$work/err") -eq 1 && $(cat "$work/err") == *"$said"* ]] ||
    fail "port $port: not one line saying '$said': $(cat "$work/err")"
done

# Port 0, as the page's tests serve it: the address printed serves the page.
"$serve" "$work/page" 0 >"$work/out" 2>"$work/err" &
server=$!
trap 'kill "$holder" "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q 'http://' "$work/out" && break; sleep 0.1; done
url=$(grep -o 'http://127.0.0.1:[0-9]*/' "$work/out") || fail "no address printed: $(cat "$work/out" "$work/err")"

# path | status | body
cases=(
  "|200|page"
  "index.html|200|page"
  "?filter=serial|200|page"
  "intro.html|200|same page"
  "CMakeCache.txt|404|"
  "sub/index.html|404|"
  "sub/|404|"
  "../outside.html|404|"
  "%2e%2e/outside.html|404|"
  "nothing.html|404|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r path status body <<<"$case"
  answer=$(python3 -c '
import sys, urllib.error, urllib.request
try:
    with urllib.request.urlopen(sys.argv[1]) as r:
        print(r.status, r.read().decode(), end="")
except urllib.error.HTTPError as e:
    print(e.code, end="")' "$url$path")
  [[ $answer == "$status${body:+ $body}" ]] || fail "/$path answered '$answer', not '$status${body:+ $body}'"
done
