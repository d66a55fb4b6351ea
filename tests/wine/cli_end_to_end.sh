#!/usr/bin/env bash
# The Windows tarvel-cli under wine against tarvel-sim on a pseudo-terminal mapped as COM3, each
# command run once by the Windows build and once by the Linux build against a fresh simulator:
# the simulator's line gate hears only 115200 8N1 on a raw line, so an answer proves the Windows
# program set the line; the outputs, the exit statuses, the bytes the simulator took off the
# line and the receipt tapes must be the same for both.
#     cli_end_to_end.sh WINE_RUN WINDOWS_CLI LINUX_CLI SIM LINKS
set -uo pipefail
wine_run=$1 windows_cli=$2 linux_cli=$3 sim=$4 links=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-wine-cli-XXXXXX")
sim_pid=
failures=0
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -f "$links/com3"
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$links" "$work/config"
export XDG_CONFIG_HOME="$work/config" # the Linux build reads no settings of the user's

start_sim() { # DIR SIM-OPTIONS...
    local dir=$1
    shift
    mkdir -p "$dir/ports"
    "$sim" --port-dir "$dir/ports" --name COM3 --trace "$dir/trace" --tape "$dir/tape" \
        --ready-fd 3 "$@" 3>"$dir/ready" >/dev/null 2>&1 &
    sim_pid=$!
    for _ in $(seq 1 1000); do
        grep -q ready "$dir/ready" 2>/dev/null && return 0
        sleep 0.01
    done
    echo "tarvel-sim did not start" >&2
    return 1
}

stop_sim() {
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
    sim_pid=
}

# The bytes the simulator took off the line, one per line.
received() { awk '$2 == "RX" { print $3 }' "$1/trace"; }

fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

# run_case NAME "SIM OPTIONS" CLI ARGUMENTS...
# The Windows build writes redirected text in the code page --encoding names (UTF-8 for utf-8);
# with from_page=PAGE its output is read back from that page and CR LF before the comparison.
run_case() {
    local name=$1 sim_options=$2
    shift 2
    local win="$work/$name/windows" lin="$work/$name/linux"
    mkdir -p "$win" "$lin"

    # shellcheck disable=SC2086
    start_sim "$win" $sim_options || { fail "$name: simulator"; return; }
    ln -sfn "$(readlink -f "$win/ports/COM3")" "$links/com3"
    "$wine_run" "$windows_cli" "$@" >"$win/out.raw" 2>"$win/err" </dev/null
    echo $? >"$win/status"
    if [ -n "${from_page:-}" ]; then
        iconv -f "$from_page" -t UTF-8 <"$win/out.raw" | tr -d '\r' >"$win/out"
    else
        cp "$win/out.raw" "$win/out"
    fi
    stop_sim
    rm -f "$links/com3"

    # shellcheck disable=SC2086
    start_sim "$lin" $sim_options || { fail "$name: simulator"; return; }
    TARVEL_PORT_DIR="$lin/ports" "$linux_cli" "$@" >"$lin/out" 2>"$lin/err" </dev/null
    echo $? >"$lin/status"
    stop_sim

    diff "$lin/status" "$win/status" >/dev/null ||
        fail "$name: exit status $(cat "$win/status"), Linux $(cat "$lin/status")"
    # The JSON's "elapsed" is each run's own time; everything else must match.
    diff -u <(without_elapsed <"$lin/out") <(without_elapsed <"$win/out") >&2 ||
        fail "$name: output differs from the Linux build's"
    [ -s "$win/out" ] || fail "$name: no output"
    diff <(received "$lin") <(received "$win") >/dev/null ||
        fail "$name: the register received other bytes than from the Linux build"
    [ -n "$(received "$win")" ] || fail "$name: the register heard nothing"
    diff "$lin/tape" "$win/tape" >/dev/null || fail "$name: receipt tapes differ"
    echo "ok   $name ($(received "$win" | wc -l) bytes, exit status $(cat "$win/status"))"
}

without_elapsed() { sed -E 's/"elapsed":[-+.eE0-9]+/"elapsed":0/'; }

link=(--port COM3 --speed 115200 --password 30)
run_case connect "" connect --encoding utf-8 "${link[@]}"
run_case status "" status --encoding utf-8 "${link[@]}"
run_case status-json "" status --json "${link[@]}"
run_case mode "" mode --encoding utf-8 "${link[@]}"
run_case busy "--probe nak" status --encoding utf-8 "${link[@]}"
run_case search "" search --encoding utf-8 --quiet --password 30
# The sample file: Windows-1251 bytes with CR LF, every print style.
printf 'ООО "ОБРАЗЕЦ"\r\n!ИТОГ           =1200.00\r\n?СПАСИБО\r\n^ККМ 00012345\r\n' |
    iconv -f UTF-8 -t CP1251 >"$work/receipt.txt"
from_page=CP1251 run_case print "" print --encoding cp1251 --quiet "${link[@]}" "$work/receipt.txt"

# Without --port and --speed the Windows build takes the window's values from the registry.
reg() { "$wine_run" reg "$@" >/dev/null 2>&1; }
reg add 'HKCU\Print_Tarvel\Port' /v prt /d COM3 /f
reg add 'HKCU\Print_Tarvel\Skor' /v skt /d 115200 /f
start_sim "$work/registry"
ln -sfn "$(readlink -f "$work/registry/ports/COM3")" "$links/com3"
"$wine_run" "$windows_cli" status --json >"$work/registry/out" 2>&1 </dev/null ||
    fail "registry: exit status $?"
grep -q '"port":"COM3","speed":115200' "$work/registry/out" ||
    fail "registry: port and speed not taken from HKEY_CURRENT_USER\\Print_Tarvel"
# A [Ports] value whose name is longer than 255 characters must not end the scan.
reg add 'HKCU\Print_Tarvel\Ports' /v "$(printf 'D%.0s' $(seq 1 300))" /d '\\.\COM9' /f
reg add 'HKCU\Print_Tarvel\Ports' /v KASSA /d '\\.\COM3' /f
"$wine_run" "$windows_cli" status --json --port KASSA >"$work/registry/mapped" 2>&1 </dev/null ||
    fail "registry: the port KASSA of [Ports], after a long value name: exit status $?"
stop_sim
reg delete 'HKCU\Print_Tarvel' /f
[ $failures -eq 0 ] && echo "ok   registry defaults and port names"

exit $((failures > 0))
