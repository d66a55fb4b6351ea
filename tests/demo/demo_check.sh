#!/usr/bin/env bash
# The README's first command as a new user meets it: scripts/demo installs what it needs, builds,
# starts the register simulator and opens the window. Here the window opens on a display of this
# check's own (Xvfb), is driven as a person would drive it — Alt+Т, "Подключить ФР" — and must
# then carry the simulated register's model in its caption; closing the window ends the demo,
# which stops its simulator and leaves no folder behind.
#
# Xvfb and xdotool are this check's own tools, installed here and not by scripts/demo, so that a
# package the demo needs and does not install still fails the check. Run it before anything else
# installs packages (CI runs it first on a new machine).
#     tests/demo/demo_check.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v xdotool >/dev/null || missing+=(xdotool)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-demo-check-XXXXXX")
xvfb="" demo=""
cleanup() {
    [ -n "$demo" ] && kill "$demo" 2>/dev/null && wait "$demo" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- the demo's output:" >&2
    tail -n 40 "$work/demo.out" >&2 || true
    exit 1
}
set -E
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND (status $?)" >&2' ERR

# shellcheck source=../support/xvfb.sh
. tests/support/xvfb.sh
start_xvfb "$work" || fail "Xvfb did not start"

# The demo as the README gives it, the exchange log beside it (--trace goes on to the window).
echo "demo check: scripts/demo installs what it needs and builds first (its output: $work/demo.out)"
setsid scripts/demo --trace "$work/trace" >"$work/demo.out" 2>&1 </dev/null &
demo=$!

alive() { kill -0 "$demo" 2>/dev/null; }
# Waits up to SECONDS for a command to succeed while the demo runs.
wait_for() { # SECONDS COMMAND...
    local seconds=$1
    shift
    for _ in $(seq 1 $((seconds * 10))); do
        "$@" && return 0
        alive || fail "the demo ended early"
        sleep 0.1
    done
    return 1
}
window=""
find_window() {
    window=$(xdotool search --onlyvisible --name '^Vemo-03  ПЕЧАТЬ v2$' 2>/dev/null | head -1)
    [ -n "$window" ]
}
# The demo installs and builds first: on a new machine that takes a while.
wait_for 3600 find_window || fail "no window captioned \"Vemo-03  ПЕЧАТЬ v2\""
echo "demo check: the window is up; connecting to the simulator with Alt+Т"
# There is no window manager to give the window the keyboard.
focused() { xdotool windowfocus "$window" 2>/dev/null && [ "$(xdotool getwindowfocus)" = "$window" ]; }
wait_for 10 focused || fail "the window did not take the keyboard"

# The connect ends with the status query's reply: the caption names the model.
model() { xdotool search --name '^ТАРВЕЛ-Б2$' >/dev/null 2>&1; }
connected=false
# xdotool lends Т a spare key code; the first press may come before the window has read the new
# keyboard map, so a press that started nothing is repeated (one that did start a connect ends
# well within the wait, so a second press never stops it).
for _ in 1 2 3; do
    xdotool key --delay 200 alt+Cyrillic_te
    if wait_for 10 model; then
        connected=true
        break
    fi
    grep -q "ПК→ФР" "$work/trace" 2>/dev/null && break
done
$connected || fail "the caption did not name the simulator's model after \"Подключить ФР\""
grep -q "ПК→ФР  05" "$work/trace" || fail "the exchange log shows no probe"

# The window's program ends (SIGTERM, as at the end of a session: there is no window manager
# here to close it): the demo stops its simulator and removes its folder.
# The demo's child named NAME (from /proc: a new machine has no procps).
child_named() { # NAME
    local stat pid comm state ppid rest
    for stat in /proc/[0-9]*/stat; do
        read -r pid comm state ppid rest <"$stat" 2>/dev/null || continue
        [ "$ppid" = "$demo" ] && [ "$comm" = "($1)" ] && { echo "$pid"; return 0; }
    done
    return 1
}
sim=$(child_named tarvel-sim) || fail "no simulator runs beside the window"
tool=$(child_named tarvel-print) || fail "the window's program is not the demo's child"
# The demo's folder holds the simulator's port folder: --port-dir FOLDER/ports.
ports=$(tr '\0' '\n' <"/proc/$sim/cmdline" | sed -n '/^--port-dir$/{n;p;q}')
[ -d "$ports" ] || fail "the simulator's port folder is not where its command line says"
kill -TERM "$tool"
ended() { ! alive; }
for _ in $(seq 1 100); do ended && break; sleep 0.1; done
ended || fail "the demo did not end when its window did"
wait "$demo" 2>/dev/null || true
demo=""
! kill -0 "$sim" 2>/dev/null || fail "the simulator still runs after the demo"
[ ! -e "${ports%/ports}" ] || fail "the demo left its folder ${ports%/ports}"
echo "demo check: scripts/demo built the tool, opened the window and connected to the simulator"
