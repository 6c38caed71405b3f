#!/usr/bin/env bash
# stop_wine_session called twice, as scripts/test does (once before the demo, once from its EXIT
# trap): the first call ends the display server, the Wine server and the session's window, the
# second ends no server and signals no process. The session runs with stand-ins for Xvfb,
# wineserver, pgrep and the build tree's wine-run that record how they were called; the stand-ins
# for Xvfb and for the window are real processes, so the test also sees that they were ended.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
record="$work/record"
mkdir "$work/bin" "$work/tree"

stand_in() { # name, body
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}
stand_in Xvfb 'exec sleep 300'
stand_in wineserver "echo \"wineserver \$*\" >>'$record'"
stand_in pgrep 'exit 0'
stand_in wine-run '[ "$1" = notepad ] && exec sleep 300; exit 0'
mv "$work/bin/wine-run" "$work/tree/wine-run"
PATH="$work/bin:$PATH"

passes=0 failures=0
check() { # description, command...
  local description=$1
  shift
  if "$@"; then echo "ok: $description"; passes=$((passes + 1)); else echo "FAILED: $description"; failures=$((failures + 1)); fi
}
count() { grep -cx "$1" "$record" || true; }

source "$here/../wine-session"
# A function shadows the builtin, so every signal the session sends is recorded.
kill() { echo "kill $*" >>"$record"; builtin kill "$@"; }

start_wine_session "$work/tree" || { echo "FAILED: the session did not start"; exit 1; }
xvfb=$xvfb_pid window=$wine_session_window
check "the display server runs during the session" builtin kill -0 "$xvfb"
check "the window runs in a process group of its own" \
  test "$(ps -o pgid= -p "$window" | tr -d ' ')" = "$window"
stop_wine_session
check "the first stop ends the display server" test -z "$(ps -o pid= -p "$xvfb")"
check "the first stop ends the window's group" test -z "$(ps -o pid= -g "$window")"
stop_wine_session
stop_wine_session

check "one server end for three stops" test "$(count 'wineserver -k')" -eq 1
check "one signal for three stops" test "$(count "kill $xvfb")" -eq 1
check "one signal to the window's group for three stops" \
  test "$(count "kill -KILL -- -$window")" -eq 1
check "no other signal" test "$(grep -c '^kill' "$record")" -eq 2
check "the prefix is still the session's for later commands" \
  test "${WINEPREFIX:-}" = "$work/tree/wineprefix"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
