#!/usr/bin/env bash
# Installs a build tree into a temporary prefix and checks what a user gets from it: the
# programs and their --version, a desktop entry and AppStream metadata that validate, the icons
# in the hicolor theme, the man pages, the package's documents, and an installed tool that
# starts and shows its window. Writes nothing outside its temporary folder but the build
# tree's install manifest.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: install_test.sh BUILD_DIR}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-install-XXXXXX")
tool=
cleanup() {
    if [ -n "$tool" ] && kill -0 "$tool" 2>/dev/null; then
        kill -KILL "$tool"
        wait "$tool" 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The width and height a PNG file's header gives, as "WxH".
png_size() {
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    echo "${w}x${h}"
}

# The value of KEY in the desktop entry's [Desktop Entry] group.
desktop_value() {
    sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$2" | head -n1
}

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for program in tarvel-print tarvel-sim; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done

entry="$prefix/share/applications/tarvel-print.desktop"
[ -f "$entry" ] || fail "the desktop entry is not installed"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (desktop-file-utils)"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
for key in 'Name' 'Name\[ru\]' 'Comment\[ru\]'; do
    [ -n "$(desktop_value "$key" "$entry")" ] || fail "the desktop entry has no $key"
done
[ "$(desktop_value Name "$entry")" = "Tarvel Print" ] || fail "the desktop entry's Name is wrong"
desktop_value Categories "$entry" | grep -q '\(^\|;\)Utility;' || fail "the entry is not in Utility"
exec_name=$(desktop_value Exec "$entry" | cut -d' ' -f1)
[ -x "$prefix/bin/$exec_name" ] || fail "the entry starts $exec_name, which is not installed"

# The build's one version number, as CMake recorded it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# Every program says that version without a display; a sanitized build's leak check at exit
# would only report Qt's caches.
programs=(tarvel-print tarvel-sim)
[ -e "$prefix/bin/tarvel-cli" ] && programs+=(tarvel-cli)
for program in "${programs[@]}"; do
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
        "$prefix/bin/$program" --version 2>&1) || fail "$program --version failed: $said"
    [ "$said" = "$program $version" ] || fail "$program --version says \"$said\", not \"$program $version\""
done

# AppStream metadata that software centres accept, pointing at this desktop entry, with the
# description in English and Russian.
metainfo=$(find "$prefix/share/metainfo" -name '*.metainfo.xml' 2>/dev/null)
[ "$(echo "$metainfo" | grep -c .)" = 1 ] || fail "not exactly one AppStream file in share/metainfo"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing (appstream)"
appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 || {
    cat "$tmp/appstream.log" >&2
    fail "the AppStream metadata does not validate"
}
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "$(basename "$metainfo") is not named after its id $id"
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
    fail "the AppStream metadata does not launch $(basename "$entry")"
grep -q '<release version="'"$version"'"' "$metainfo" || fail "the AppStream metadata has no release $version"
for lang in '' ' xml:lang="ru"'; do
    for tag in name summary p; do
        grep -q "<$tag$lang>" "$metainfo" || fail "the AppStream metadata has no <$tag$lang>"
    done
done

# A man page for every program, compressed, rendering without warnings, of this version.
command -v man >/dev/null || fail "man is missing (man-db)"
for program in tarvel-print tarvel-sim tarvel-cli; do
    page="$prefix/share/man/man1/$program.1.gz"
    [ -s "$page" ] || fail "no man page $program.1.gz"
    gzip -t "$page" || fail "$program.1.gz is no gzip file"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >"$tmp/$program.txt") ||
        fail "man cannot show $program.1.gz"
    [ -z "$warnings" ] || fail "$program.1.gz renders with warnings: $warnings"
    grep -q "^ *$program  *- " "$tmp/$program.txt" || fail "$program.1.gz does not name $program"
    grep -q "Tarvel Print $version" "$tmp/$program.txt" || fail "$program.1.gz is not of version $version"
done

# The Prometheus check's units, and the example of the environment file they read.
for unit in tarvel-status.service tarvel-status.timer; do
    [ -f "$prefix/lib/systemd/system/$unit" ] || fail "no systemd unit $unit"
done
grep -q '^TARVEL_PORT=' "$prefix/share/doc/tarvel-print/examples/tarvel-status" ||
    fail "no example environment file for tarvel-status.service"

# The documents a Debian package carries, and the reasons for the lintian tags it keeps.
doc="$prefix/share/doc/tarvel-print"
grep -q Copyright "$doc/copyright" || fail "no copyright file"
zcat "$doc/changelog.gz" | head -n1 | grep -q "^tarvel-print ($version) " ||
    fail "the changelog does not start with version $version"
[ -f "$prefix/share/lintian/overrides/tarvel-print" ] || fail "no lintian overrides file"

icon=$(desktop_value Icon "$entry")
hicolor="$prefix/share/icons/hicolor"
grep -q '<svg' "$hicolor/scalable/apps/$icon.svg" || fail "no scalable icon $icon.svg"
for size in 48x48 128x128; do
    png="$hicolor/$size/apps/$icon.png"
    [ -s "$png" ] || fail "no $size icon $icon.png"
    [ "$(png_size "$png")" = "$size" ] || fail "$size/apps/$icon.png is $(png_size "$png")"
done

# The installed tool, on an empty port folder and with every per-user folder in the temporary
# one. It is the sanitized build in the test tree: its leak check would only report Qt's caches.
mkdir -p "$tmp/config" "$tmp/ports" "$tmp/home" "$tmp/cache" "$tmp/data" "$tmp/runtime"
chmod 700 "$tmp/runtime"
settings="$tmp/config/Print_Tarvel.conf"
QT_QPA_PLATFORM=offscreen \
    XDG_CONFIG_HOME="$tmp/config" TARVEL_PORT_DIR="$tmp/ports" HOME="$tmp/home" \
    XDG_CACHE_HOME="$tmp/cache" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/runtime" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$prefix/bin/tarvel-print" >"$tmp/tool.log" 2>&1 &
tool=$!

# Alive and not a zombie waiting to be reaped.
alive_or_fail() {
    local state
    state=$(cut -d' ' -f3 "/proc/$tool/stat" 2>/dev/null || echo gone)
    [ "$state" != gone ] && [ "$state" != Z ] && [ "$state" != X ] && return
    cat "$tmp/tool.log" >&2
    fail "the installed tool ended $1"
}

# The window creates the settings file when it is first shown.
deadline=$((SECONDS + 60))
while [ ! -e "$settings" ]; do
    alive_or_fail "before it showed its window"
    [ "$SECONDS" -lt "$deadline" ] || fail "the installed tool showed no window within 60 s"
    sleep 0.1
done

# Then its main thread must come to rest in poll(), the idle event loop: a tool that showed its
# window and then fell over never gets there. Where the kernel hides wait channels (this shell,
# waiting on the pipe, reads as "0"), being alive is all there is to see.
if [ "$(cat /proc/$$/wchan 2>/dev/null || echo 0)" != 0 ]; then
    until grep -q poll "/proc/$tool/wchan" 2>/dev/null; do
        alive_or_fail "after it showed its window"
        [ "$SECONDS" -lt "$deadline" ] || fail "the installed tool never came to its event loop"
        sleep 0.1
    done
fi
alive_or_fail "after it showed its window"

kill -TERM "$tool"
status=0
wait "$tool" || status=$?
tool=
[ "$status" -eq $((128 + 15)) ] || { cat "$tmp/tool.log" >&2; fail "the tool ended with $status, not by SIGTERM"; }
if grep -q 'Sanitizer\|runtime error:' "$tmp/tool.log"; then
    cat "$tmp/tool.log" >&2
    fail "the sanitizers reported an error"
fi
echo "installed tool $version started from $prefix; desktop entry, metadata, icons and man pages in place"
