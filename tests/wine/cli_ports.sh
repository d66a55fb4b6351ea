#!/usr/bin/env bash
# The Windows tarvel-cli's COM ports beyond COM9 under wine: COM10 and its mode.com form
# "COM10:" reach tarvel-sim on the pseudo-terminal the prefix maps as COM10; `ports` lists what
# the registry's serial-device list names (a COM15 the test adds, with a device Device Manager
# would show by its friendly name); a COM name typed with Cyrillic letters gets a hint.
#     cli_ports.sh WINE_RUN WINDOWS_CLI SIM LINKS
set -uo pipefail
wine_run=$1 cli=$2 sim=$3 links=$4

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-wine-ports-XXXXXX")
sim_pid=
failures=0
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -f "$links/com10"
    rm -rf "$work"
}
trap cleanup EXIT
# Wine reads the command line in the locale's character set: UTF-8, for the Cyrillic name.
export LC_ALL=C.UTF-8

fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

mkdir -p "$links" "$work/ports"
"$sim" --port-dir "$work/ports" --name COM10 --trace "$work/trace" --ready-fd 3 \
    --speed 115200 3>"$work/ready" >/dev/null 2>&1 &
sim_pid=$!
for _ in $(seq 1 1000); do
    grep -q ready "$work/ready" && break
    sleep 0.01
done
grep -q ready "$work/ready" || { echo "tarvel-sim did not start" >&2; exit 1; }
ln -sfn "$(readlink -f "$work/ports/COM10")" "$links/com10"

for name in COM10 COM10: com10; do
    "$wine_run" "$cli" status --port "$name" --speed 115200 --password 30 \
        >"$work/status.out" 2>"$work/status.err" </dev/null
    status=$?
    [ $status -eq 0 ] && echo "ok   status on $name" ||
        fail "status on $name: exit status $status: $(cat "$work/status.err")"
done

# The registry's list and a device of the Ports class are written in the same wine session as
# `ports` runs (HKLM\HARDWARE is volatile: it lasts as long as the wine server).
win_cli=$("$wine_run" winepath -w "$cli" 2>/dev/null)
cat >"$work/ports.cmd" <<EOF
@reg add "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM" /v \\Device\\TarvelUsbSer0 /d COM15 /f >nul
@reg add "HKLM\\System\\CurrentControlSet\\Enum\\ROOT\\PORTS\\7715" /v ClassGUID /d {4d36e978-e325-11ce-bfc1-08002be10318} /f >nul
@reg add "HKLM\\System\\CurrentControlSet\\Enum\\ROOT\\PORTS\\7715" /v FriendlyName /d "USB-SERIAL CH340 (COM15)" /f >nul
@reg add "HKLM\\System\\CurrentControlSet\\Enum\\ROOT\\PORTS\\7715\\Device Parameters" /v PortName /d COM15 /f >nul
@"$win_cli" ports --json
@reg delete "HKLM\\HARDWARE\\DEVICEMAP\\SERIALCOMM" /v \\Device\\TarvelUsbSer0 /f >nul
@reg delete "HKLM\\System\\CurrentControlSet\\Enum\\ROOT\\PORTS\\7715" /f >nul
EOF
"$wine_run" cmd /c "$("$wine_run" winepath -w "$work/ports.cmd" 2>/dev/null)" \
    >"$work/ports.json" 2>"$work/ports.err" </dev/null
check_port() { # DESCRIPTION JQ-LIKE-PATTERN
    grep -q "$2" "$work/ports.json" && echo "ok   ports: $1" || fail "ports: $1: $(cat "$work/ports.json")"
}
check_port "COM10, after COM9" '"name":"COM9".*"name":"COM10","kind":"uart"'
check_port "COM15 of the registry's list, by its friendly name" \
    '"name":"COM15","kind":"usb","device":"\\\\\\\\.\\\\COM15","byId":"\\\\Device\\\\TarvelUsbSer0","description":"\\\\\\\\.\\\\COM15 — USB-SERIAL CH340 (COM15)'

# С, О and М typed in Cyrillic: no such port, and the hint names the Latin form.
"$wine_run" "$cli" status --port "СОМ10" --speed 115200 --encoding utf-8 >"$work/cyrillic.out" \
    2>"$work/cyrillic.err" </dev/null
status=$?
[ $status -eq 69 ] || fail "Cyrillic СОМ10: exit status $status, not 69"
grep -q 'русские буквы вместо латинских: наберите COM10' "$work/cyrillic.err" &&
    echo "ok   Cyrillic СОМ10 gets a hint" || fail "Cyrillic СОМ10: $(cat "$work/cyrillic.err")"

exit $((failures > 0))
