#!/usr/bin/env bash
# The Windows tarvel-cli under wine in a Russian locale (ANSI code page 1251, OEM 866), as a shop
# runs it: a receipt file and folder with Cyrillic names, a Cyrillic trace file name, the error
# for a missing Cyrillic file, an argument with a Cyrillic letter echoed in a message, and typed
# console input. The locale is a private one made by localedef (LOCPATH), so no setting of the
# machine changes. Every message must be valid UTF-8 and name the file as it was given.
# The console: the tool runs on a console (a pseudo-terminal that wine's console host serves)
# whose code pages are 866, as cmd.exe has them in Russia, and must leave them so.
#     cli_russian.sh WINE_RUN WINDOWS_CLI SIM LINKS LOCALE_CACHE CONSOLE_PROBE
set -uo pipefail
wine_run=$1 windows_cli=$2 sim=$3 links=$4 locales=$5 probe=$6

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-wine-ru-XXXXXX")
sim_pid=
failures=0
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -f "$links/com3"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

# The Russian locale, made once per build tree.
if [ ! -f "$locales/ru_RU.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$locales"
    localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" ||
        { echo "localedef could not make ru_RU.UTF-8 (package locales)" >&2; exit 1; }
fi
export LOCPATH=$locales
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 2>/dev/null # bash itself cannot load it: no matter

# The text a console shows, from what wine's console host wrote to the pseudo-terminal: cursor
# moves over blanks made blanks again, other control sequences dropped.
screen_text() { perl -pe 's/\e\[(\d*)C/" " x ($1||1)/ge; s/\e\[[0-9;?]*[a-zA-Z]//g; s/\r//g'; }

# on_console NAME ARGUMENTS...: tarvel-cli on a console whose code pages are 866.
on_console() {
    local name=$1
    shift
    local command
    command=$(printf '%q ' "$wine_run" "$probe" 866 "$windows_cli" "$@")
    timeout 120 script -qec "$command" /dev/null </dev/null 2>/dev/null | screen_text >"$work/$name.screen"
}

# Wine takes its code pages from the locale: make sure it did, or nothing below means much.
on_console version --version
grep -q 'acp=1251 oemcp=866' "$work/version.screen" || {
    echo "wine did not take the Russian locale: $(tail -1 "$work/version.screen")" >&2
    exit 1
}

start_sim() {
    mkdir -p "$work/sim/ports"
    "$sim" --port-dir "$work/sim/ports" --name COM3 --tape "$work/sim/tape" \
        --ready-fd 3 3>"$work/sim/ready" >/dev/null 2>&1 &
    sim_pid=$!
    for _ in $(seq 1 1000); do
        grep -q ready "$work/sim/ready" 2>/dev/null && break
        sleep 0.01
    done
    grep -q ready "$work/sim/ready" || { fail "tarvel-sim did not start"; return 1; }
    ln -sfn "$(readlink -f "$work/sim/ports/COM3")" "$links/com3"
}
stop_sim() {
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
    sim_pid=
    rm -f "$links/com3"
}

valid_utf8() { iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; }

# run NAME EXPECTED-STATUS ARGUMENTS... (standard input from $input, default none)
input=/dev/null
run() {
    local name=$1 expected=$2
    shift 2
    "$wine_run" "$windows_cli" "$@" >"$work/$name.out" 2>"$work/$name.err" <"$input"
    local status=$?
    [ "$status" -eq "$expected" ] || fail "$name: exit status $status, expected $expected: $(cat "$work/$name.err")"
    valid_utf8 "$work/$name.out" || fail "$name: standard output is not UTF-8"
    valid_utf8 "$work/$name.err" || fail "$name: standard error is not UTF-8: $(od -c "$work/$name.err" | head -5)"
}
link=(--port COM3 --speed 115200 --password 30)

# A receipt in a Cyrillic folder under a Cyrillic name, traced to a Cyrillic file name.
mkdir -p "$work/Чеки" "$work/Журналы"
printf 'ЧЕК ПРОДАЖИ\r\n!ИТОГ =100.00\r\n' | iconv -f UTF-8 -t CP1251 >"$work/Чеки/Чек №1.txt"
if start_sim; then
    run cyrillic-file 0 print --quiet "${link[@]}" --trace "$work/Журналы/обмен.txt" \
        "$work/Чеки/Чек №1.txt"
    stop_sim
    grep -q 'ЧЕК ПРОДАЖИ' "$work/sim/tape" && grep -q 'ИТОГ =100.00' "$work/sim/tape" ||
        fail "cyrillic-file: the receipt's lines are not on the tape"
    [ -s "$work/Журналы/обмен.txt" ] && grep -q '^tarvel-cli' "$work/Журналы/обмен.txt" ||
        fail "cyrillic-trace: no trace under the Cyrillic name"
    [ "$(ls "$work/Журналы")" = "обмен.txt" ] && [ "$(ls "$work/Чеки")" = "Чек №1.txt" ] ||
        fail "cyrillic-trace: files under other names: $(ls -R "$work")"
    [ $failures -eq 0 ] && echo "ok   Cyrillic receipt file, folder and trace name"
fi

# A missing Cyrillic file: the system's reason in UTF-8, the name as given.
before=$failures
run missing-file 66 print "${link[@]}" "$work/Чеки/Нет такого.txt"
grep -qF "«$work/Чеки/Нет такого.txt»" "$work/missing-file.err" ||
    fail "missing-file: the message does not name the file: $(cat "$work/missing-file.err")"
[ $failures -eq $before ] && echo "ok   missing Cyrillic file: $(head -1 "$work/missing-file.err")"

# An argument with a Cyrillic letter, echoed in the usage message.
before=$failures
run speed 64 status --port COM3 --speed 9б00
grep -qF '«9б00»' "$work/speed.err" || fail "speed: «9б00» not echoed: $(cat "$work/speed.err")"
[ $failures -eq $before ] && echo "ok   --speed 9б00: $(head -1 "$work/speed.err")"

# Piped UTF-8 text prints as itself, not as question marks.
before=$failures
printf 'Спасибо за покупку\n' >"$work/piped.txt"
if start_sim; then
    input="$work/piped.txt" run piped 0 print --quiet "${link[@]}" -
    stop_sim
    grep -q 'Спасибо за покупку' "$work/sim/tape" || fail "piped: the line is not on the tape"
    [ $failures -eq $before ] && echo "ok   piped UTF-8 receipt"
fi

# The console's code pages as the tool found them, and its Russian text shown as such.
before=$failures
on_console help --help
grep -q 'before=866/866 after=866/866 exit=0' "$work/help.screen" ||
    fail "console: code pages changed: $(tail -1 "$work/help.screen")"
grep -q 'Использование: tarvel-cli' "$work/help.screen" ||
    fail "console: the help does not show in Russian: $(head -3 "$work/help.screen")"
on_console console-speed status --port COM3 --speed 9б00
grep -q 'before=866/866 after=866/866 exit=64' "$work/console-speed.screen" ||
    fail "console: code pages after an error: $(tail -1 "$work/console-speed.screen")"
grep -qF '«9б00» — не целое число' "$work/console-speed.screen" ||
    fail "console: the error does not show: $(cat "$work/console-speed.screen")"
[ $failures -eq $before ] && echo "ok   console code pages 866 before and after, Russian text shown"

exit $((failures > 0))
