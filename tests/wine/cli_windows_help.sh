#!/usr/bin/env bash
# The Windows tarvel-cli's own help and settings under wine: /? shows the help, which names the
# registry key, and a bad value in the registry is named as that value of that key.
#     cli_windows_help.sh WINE_RUN WINDOWS_CLI
set -uo pipefail
wine_run=$1 cli=$2
failures=0
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-wine-help-XXXXXX")
reg() { "$wine_run" reg "$@" >/dev/null 2>&1; }
trap 'reg delete "HKCU\\Print_Tarvel" /f; rm -rf "$work"' EXIT
fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

"$wine_run" "$cli" '/?' >"$work/help" 2>&1 </dev/null || fail "/?: exit status $?"
grep -qF 'HKEY_CURRENT_USER\Print_Tarvel' "$work/help" && ! grep -q 'TARVEL_PORT_DIR' "$work/help" &&
    echo "ok   /? describes the Windows build" || fail "/?: $(head -3 "$work/help")"

# (value, what the message must name): each refused before any port is touched.
reg add 'HKCU\Print_Tarvel\Skor' /v skt /d 9б00 /f
"$wine_run" "$cli" status --port COM3 --encoding utf-8 >"$work/out" 2>"$work/err" </dev/null
status=$?
[ $status -eq 78 ] || fail "a bad speed in the registry: exit status $status, not 78"
grep -qF 'параметр skt в разделе реестра HKEY_CURRENT_USER\Print_Tarvel\Skor' "$work/err" &&
    echo "ok   a bad speed is named as a registry value" || fail "bad speed: $(cat "$work/err")"
reg add 'HKCU\Print_Tarvel\Port' /v prt /d '' /f
"$wine_run" "$cli" mode --speed 9600 --encoding utf-8 >"$work/out" 2>"$work/err" </dev/null
status=$?
[ $status -eq 78 ] || fail "an empty port in the registry: exit status $status, not 78"
grep -qF 'параметр prt в разделе реестра HKEY_CURRENT_USER\Print_Tarvel\Port' "$work/err" &&
    echo "ok   an empty port is named as a registry value" || fail "empty port: $(cat "$work/err")"

exit $((failures > 0))
