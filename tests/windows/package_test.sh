#!/usr/bin/env bash
# The release archive: scripts/package-windows makes it from the build, and it must hold the
# stripped program carrying the project's version in its version resource and its manifest
# (UTF-8 code page, long paths, asInvoker, supported Windows versions), the README in Russian
# and English, and the licence notices of the static runtime.
#     package_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build=$2
failures=0
fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

version=$(sed -n 's/^#define TARVEL_VERSION "\(.*\)"$/\1/p' "$build/generated/version.h")
zip=$("$source_dir/scripts/package-windows" "$build") || { echo "FAIL package-windows" >&2; exit 1; }
name="tarvel-cli-$version-win64"
[ "$zip" = "$build/$name.zip" ] || fail "archive named $zip, expected $build/$name.zip"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work" || { echo "FAIL the archive does not unpack" >&2; exit 1; }
expected="$name/README.txt
$name/licenses/GPL-3.txt
$name/licenses/README.txt
$name/licenses/gcc-runtime-libraries.txt
$name/licenses/mingw-w64-runtime-and-winpthreads.txt
$name/tarvel-cli.exe"
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "archive contents:
$listed"

exe="$work/$name/tarvel-cli.exe"
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -q 'Subsystem.*(Windows CUI)' <<<"$headers" || fail "not a console program"
# Resource types 16 (version) and 24 (manifest), the entries of the resource tree's first level.
grep -Eq '^[0-9a-f]+   Entry: ID: 0x000010,' <<<"$headers" || fail "no version resource"
grep -Eq '^[0-9a-f]+   Entry: ID: 0x000018,' <<<"$headers" || fail "no manifest resource"
x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug' && fail "the program is not stripped"
[ "$(stat -c %s "$exe")" -lt "$(stat -c %s "$build/bin/tarvel-cli.exe")" ] ||
    fail "the packed program is no smaller than the built one"

# The version resource's strings are UTF-16: each key is followed by its value.
strings16=$(x86_64-w64-mingw32-strings -el "$exe")
for key in FileVersion ProductVersion; do
    value=$(grep -A1 -x "$key" <<<"$strings16" | sed -n 2p)
    [ "$value" = "$version" ] || fail "$key is «$value», expected «$version»"
done
grep -qx 'OriginalFilename' <<<"$strings16" && grep -qx 'tarvel-cli.exe' <<<"$strings16" ||
    fail "no OriginalFilename tarvel-cli.exe"
# The fixed part: FILEVERSION major,minor,patch,0 as four 16-bit numbers after the signature.
IFS=. read -r major minor patch <<<"$version"
fixed=$(od -An -tx1 -v "$exe" | tr -d ' \n' | grep -o 'bd04effe00000100.\{32\}' | head -1)
want=$(printf '%02x%02x%02x%02x%02x%02x%02x%02x' $((minor & 255)) $((minor >> 8)) \
    $((major & 255)) $((major >> 8)) 0 0 $((patch & 255)) $((patch >> 8)))
[ "${fixed:16:16}" = "$want" ] || fail "FILEVERSION is ${fixed:16:16}, expected $want"

manifest=$(strings "$exe" | sed -n '/<assembly/,/<\/assembly>/p')
for part in '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>' \
    '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>' \
    'level="asInvoker"' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' "version=\"$version.0\""; do
    grep -qF "$part" <<<"$manifest" || fail "manifest lacks $part"
done

readme="$work/$name/README.txt"
[ "$(head -c3 "$readme" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] || fail "README without BOM"
grep -q $'\r$' "$readme" || fail "README without CR LF"
grep -q "tarvel-cli $version для Windows" "$readme" || fail "README without Russian heading"
grep -q "tarvel-cli $version for Windows" "$readme" || fail "README without English heading"
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$work/$name/licenses/gcc-runtime-libraries.txt" ||
    fail "no GCC Runtime Library Exception"
grep -q 'winpthreads' "$work/$name/licenses/mingw-w64-runtime-and-winpthreads.txt" ||
    fail "no winpthreads notice"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$work/$name/licenses/GPL-3.txt" || fail "no GPL text"

[ $failures -eq 0 ] && echo "ok   $zip"
exit $((failures > 0))
