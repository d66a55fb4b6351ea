#!/usr/bin/env bash
# tarvel-print.exe as an operator starts it: the real program under wine on the display of
# on_display.sh, found by its caption and driven with the keyboard (xdotool) — connect on the
# connect tab, then the status query on the next tab — while tarvel-sim answers on the COM port
# of with_sims.sh. Checks that the register got the frames of both, that --trace wrote the log,
# and that closing stores the settings; leaves a screenshot of each tab in OUTPUT for a person
# to look at.
#     exe_keyboard.sh WINE_RUN EXE OUTPUT
set -euo pipefail
wine_run=$1 exe=$2 output=$3
port=${TARVEL_WINE_SIM_PORT:?run through tests/wine/with_sims.sh}
trace=${TARVEL_WINE_SIM_TRACE:?run through tests/wine/with_sims.sh}
: "${DISPLAY:?run through on_display.sh}"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-print-exe-XXXXXX")
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# A command that fails outside these checks says which, so no failure is silent.
set -E
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND (status $?)" >&2' ERR
mkdir -p "$output"

# Waits up to SECONDS for a command to succeed.
wait_for() { # SECONDS COMMAND...
    local seconds=$1
    shift
    for _ in $(seq 1 $((seconds * 20))); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || fail "tarvel-print.exe ended early"
        sleep 0.05
    done
    return 1
}
# The frames (STX) the register has taken in.
frames() { awk '$2 == "RX" && $3 == "02"' "$trace" | wc -l; }
more_frames() { [ "$(frames)" -gt "$1" ]; }
shot() { import -window root "$output/$1.png"; }

# The window restores the port it last stored: the register's.
"$wine_run" reg delete 'HKCU\Print_Tarvel' /f >/dev/null 2>&1 || true
"$wine_run" reg add 'HKCU\Print_Tarvel\Port' /v prt /d "$port" /f >/dev/null
"$wine_run" reg add 'HKCU\Print_Tarvel\Skor' /v skt /d 115200 /f >/dev/null

"$wine_run" "$exe" --trace "Z:${work//\//\\}\\журнал.txt" >"$work/out" 2>&1 &
pid=$!
window=""
# Shown on the screen, then given the keyboard (there is no window manager to give it).
find_window() {
    window=$(xdotool search --onlyvisible --name '^Vemo-03  ПЕЧАТЬ v2$' 2>/dev/null | head -1)
    [ -n "$window" ]
}
wait_for 60 find_window || fail "no window captioned \"Vemo-03  ПЕЧАТЬ v2\""
focused() { xdotool windowfocus "$window" 2>/dev/null && [ "$(xdotool getwindowfocus)" = "$window" ]; }
wait_for 10 focused || fail "the window did not take the keyboard"
shot tab-1-connect

# The port box has the focus at start: Tab, Tab to "Подключить ФР", Enter.
before=$(frames)
xdotool key --delay 100 Tab Tab Return
wait_for 20 more_frames "$before" || fail "connect: the register got no frame"
# The connect ends with the status query's reply: the caption names the model.
model() { xdotool search --name '^ТАРВЕЛ-Б2$' >/dev/null 2>&1; }
wait_for 20 model || fail "connect: the caption does not name the register's model"

# Ctrl+Tab to "Запрос состояния"; the focus is on the tabs: Tab to "Запрос кода состояния",
# the memo, "Состояние ФР", Enter.
before=$(frames)
xdotool key --delay 100 ctrl+Tab Tab Tab Tab Return
wait_for 20 more_frames "$before" || fail "status: the register got no frame"
sleep 0.5 # the answer painted, for the picture only
shot tab-2-status
xdotool key --delay 100 ctrl+Tab
sleep 0.5 # for the picture only
shot tab-3-print

# Alt+F4 closes the window: the port box's text is stored and the program ends. (Not wait_for:
# here the program is meant to end.)
xdotool key alt+F4
ended() { ! kill -0 "$pid" 2>/dev/null; }
for _ in $(seq 1 400); do ended && break; sleep 0.05; done
ended || fail "the window did not close on Alt+F4"
wait "$pid" || fail "tarvel-print.exe ended with status $?"
pid=""
# Read whole before it is searched: grep -q leaving early would break reg's pipe.
stored=$("$wine_run" reg query 'HKCU\Print_Tarvel\Port' /v prt 2>/dev/null) || true
grep -q "$port" <<<"$stored" || fail "closing did not store the port"
grep -q . "$work/журнал.txt" || fail "--trace wrote nothing"
"$wine_run" reg delete 'HKCU\Print_Tarvel' /f >/dev/null 2>&1 || true
echo "tarvel-print.exe: connect and status by keyboard reached the register; screenshots in $output"
