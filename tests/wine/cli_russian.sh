#!/usr/bin/env bash
# The Windows tarvel-cli under wine in a Russian locale (ANSI code page 1251, OEM 866), as a shop
# runs it: a receipt file and folder with Cyrillic names, a Cyrillic trace file name, the error
# for a missing Cyrillic file, an argument with a Cyrillic letter echoed in a message, and typed
# console input. The locale is a private one made by localedef (LOCPATH), so no setting of the
# machine changes. Output redirected to a file is in the OEM code page 866 with CR LF, as cmd's
# own tools write it (UTF-8 when asked); --json stays UTF-8, --ascii makes it plain ASCII. A
# receipt that cmd's `echo` wrote in 866 prints as itself. Every message names the file as it
# was given.
# The console: the tool runs on a console (a pseudo-terminal that wine's console host serves)
# whose code pages are 866, as cmd.exe has them in Russia, and must leave them so.
#     cli_russian.sh WINE_RUN WINDOWS_CLI SIM LINKS LOCALE_CACHE CONSOLE_PROBE
set -uo pipefail
wine_run=$1 windows_cli=$2 sim=$3 links=$4 locales=$5 probe=$6
# Absolute, for the runs made from inside the work folder.
for path in wine_run windows_cli probe locales; do
    [[ "${!path}" == */* ]] && printf -v "$path" '%s' "$(readlink -m "${!path}")"
done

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

# on_console NAME ARGUMENTS...: tarvel-cli on a console whose code pages are 866 (another
# program when the first argument names a .exe).
on_console() {
    local name=$1
    shift
    local program=$windows_cli
    case "${1:-}" in *.exe) program=$1 && shift ;; esac
    local command
    command=$(printf '%q ' "$wine_run" "$probe" 866 "$program" "$@")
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

# Whether every line of a file ends in CR LF.
crlf_lines() { perl -0777 -ne 'exit(/(?<!\r)\n/ || !/\r\n/ ? 1 : 0)' "$1"; }

# run NAME EXPECTED-STATUS ARGUMENTS... (standard input from $input, default none)
# NAME.out and NAME.err are the streams read back from code page 866 and CR LF; NAME.out.raw and
# NAME.err.raw hold the bytes as written. With utf8_out=1 standard output is not the console's
# text (UTF-8, JSON) and is left as it is.
input=/dev/null
run() {
    local name=$1 expected=$2
    shift 2
    "$wine_run" "$windows_cli" "$@" >"$work/$name.out.raw" 2>"$work/$name.err.raw" <"$input"
    local status=$?
    local stream
    for stream in out err; do
        if [ "$stream" = out ] && [ -n "${utf8_out:-}" ]; then
            cp "$work/$name.out.raw" "$work/$name.out"
            continue
        fi
        iconv -f CP866 -t UTF-8 "$work/$name.$stream.raw" | tr -d '\r' >"$work/$name.$stream"
        [ ! -s "$work/$name.$stream.raw" ] || crlf_lines "$work/$name.$stream.raw" ||
            fail "$name: standard $stream: lines not ended by CR LF: $(od -c "$work/$name.$stream.raw" | head -5)"
    done
    [ "$status" -eq "$expected" ] || fail "$name: exit status $status, expected $expected: $(cat "$work/$name.err")"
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
# « and » are not in code page 866: Windows writes them as their plain forms.
grep -qF "$work/Чеки/Нет такого.txt" "$work/missing-file.err" ||
    fail "missing-file: the message does not name the file: $(cat "$work/missing-file.err")"
[ $failures -eq $before ] && echo "ok   missing Cyrillic file: $(head -1 "$work/missing-file.err")"

# An argument with a Cyrillic letter, echoed in the usage message.
before=$failures
run speed 64 status --port COM3 --speed 9б00
grep -qF '9б00' "$work/speed.err" || fail "speed: «9б00» not echoed: $(cat "$work/speed.err")"
[ $failures -eq $before ] && echo "ok   --speed 9б00: $(head -1 "$work/speed.err")"

# Redirected text in 866 with CR LF, the same text as --encoding utf-8 writes in UTF-8 with LF;
# --json in UTF-8 whatever the code page, and --json --ascii in plain ASCII for the same object.
before=$failures
if start_sim; then
    run status-866 0 status "${link[@]}"
    utf8_out=1 run status-utf8 0 --encoding utf-8 status "${link[@]}"
    utf8_out=1 run status-json 0 --json status "${link[@]}"
    utf8_out=1 run status-ascii 0 --json --ascii status "${link[@]}"
    stop_sim
    grep -q 'Режим' "$work/status-866.out" ||
        fail "status-866: no Russian text read back from 866: $(od -c "$work/status-866.out.raw" | head -5)"
    valid_utf8 "$work/status-utf8.out.raw" && ! grep -q "$(printf '\r')" "$work/status-utf8.out.raw" ||
        fail "status-utf8: not UTF-8 with LF: $(od -c "$work/status-utf8.out.raw" | head -5)"
    cmp -s "$work/status-866.out" "$work/status-utf8.out.raw" ||
        fail "status: 866 and UTF-8 texts differ: $(diff "$work/status-866.out" "$work/status-utf8.out.raw")"
    LC_ALL=C grep -q '[^ -~]' "$work/status-ascii.out.raw" &&
        fail "status-ascii: bytes past ASCII: $(cat "$work/status-ascii.out.raw")"
    python3 - "$work/status-json.out.raw" "$work/status-ascii.out.raw" <<'PYTHON' ||
import json, sys
utf8, ascii = (json.load(open(name, encoding="utf-8")) for name in sys.argv[1:])
for answer in (utf8, ascii):
    answer.pop("elapsed")
sys.exit(0 if utf8 == ascii and "Режим" in json.dumps(utf8, ensure_ascii=False) else 1)
PYTHON
        fail "status-json: --json and --json --ascii differ or lack the Russian text"
    [ $failures -eq $before ] && echo "ok   redirected status in 866 with CR LF, UTF-8 when asked, --json --ascii"
fi

# cmd's own `echo Спасибо за покупку> чек.txt` on a console in 866 writes code page 866 (a batch
# file, itself in 866 as cmd reads one, types it); the receipt prints as itself.
before=$failures
printf '@echo Спасибо за покупку> чек.txt\r\n' | iconv -f UTF-8 -t CP866 >"$work/echo.bat"
(cd "$work" && on_console cmd-echo-bat 'C:\windows\system32\cmd.exe' /c echo.bat)
printf 'Спасибо за покупку\r\n' | iconv -f UTF-8 -t CP866 | cmp -s - "$work/чек.txt" ||
    fail "cmd-echo: cmd did not write 866: $(od -c "$work/чек.txt" 2>&1 | head -3)"
if start_sim; then
    run cmd-echo 0 print "${link[@]}" "$work/чек.txt"
    stop_sim
    grep -q 'Спасибо за покупку' "$work/sim/tape" || fail "cmd-echo: the line is not on the tape"
    grep -q 'прочитан как CP866' "$work/cmd-echo.err" ||
        fail "cmd-echo: standard error does not say 866: $(cat "$work/cmd-echo.err")"
    [ $failures -eq $before ] && echo "ok   cmd's echo in 866 printed as itself"
fi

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
