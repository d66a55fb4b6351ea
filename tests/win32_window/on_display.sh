#!/usr/bin/env bash
# Runs a command on a display of its own (Xvfb: wine needs one to make windows) and in a private
# Russian locale (made with localedef into LOCALES once), so the window meets a shop's code pages.
# No setting of the machine changes. The display's number is in DISPLAY for the command.
#     on_display.sh LOCALES COMMAND...
set -euo pipefail
locales=$1
shift

command -v Xvfb >/dev/null || { echo "Xvfb is missing (scripts/deps --windows)" >&2; exit 1; }
if [ ! -f "$locales/ru_RU.UTF-8/LC_CTYPE" ]; then
    mkdir -p "$locales"
    localedef -i ru_RU -f UTF-8 "$locales/ru_RU.UTF-8" ||
        { echo "localedef could not make ru_RU.UTF-8 (package locales)" >&2; exit 1; }
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-display-XXXXXX")
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../support/xvfb.sh
. "$(dirname "$0")/../support/xvfb.sh"
start_xvfb "$work" || { echo "Xvfb did not start" >&2; exit 1; }
export LOCPATH=$locales
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 2>/dev/null
"$@"
