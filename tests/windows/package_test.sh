#!/usr/bin/env bash
# The release archive: scripts/package-windows makes it from the build, and it must hold the
# stripped programs (tarvel-cli.exe, and tarvel-print.exe when the build has it), each carrying
# the project's version in its version resource, an icon and its manifest (UTF-8 code page, long
# paths, asInvoker, supported Windows versions), importing no DLL but Windows 7's own; the README
# in Russian and English, and the licence notices of the static runtime and nlohmann-json.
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
case "$(x86_64-w64-mingw32-objdump -f "$build/bin/tarvel-cli.exe")" in
*pei-i386*) bits=32 triple=i686-w64-mingw32 arch=x86 ;;
*) bits=64 triple=x86_64-w64-mingw32 arch=amd64 ;;
esac
name="tarvel-print-$version-win$bits"
programs=(tarvel-cli.exe)
[ -f "$build/bin/tarvel-print.exe" ] && programs+=(tarvel-print.exe)
[ "$zip" = "$build/$name.zip" ] || fail "archive named $zip, expected $build/$name.zip"

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work" || { echo "FAIL the archive does not unpack" >&2; exit 1; }
expected="$name/README.txt
$name/licenses/GPL-3.txt
$name/licenses/README.txt
$name/licenses/gcc-runtime-libraries.txt
$name/licenses/mingw-w64-runtime-and-winpthreads.txt
$name/licenses/nlohmann-json.txt
$name/tarvel-cli.exe"
[ ${#programs[@]} -gt 1 ] && expected+=$'\n'"$name/tarvel-print.exe"
listed=$(unzip -Z1 "$zip" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "archive contents:
$listed"

# Windows 7's own DLLs: nothing else may be imported (the runtimes are linked in).
system_dlls='(ADVAPI32|bcrypt|COMCTL32|COMDLG32|CRYPT32|DWMAPI|GDI32|IMM32|IPHLPAPI|KERNEL32|MSIMG32|msvcrt|ntdll|ole32|OLEACC|OLEAUT32|PROPSYS|SETUPAPI|SHELL32|SHLWAPI|UIAutomationCore|USER32|USP10|UxTheme|VERSION|WINMM|WS2_32)\.dll'
# Functions of Windows 8 and later that a program for Windows 7 must only look up at run time.
newer_calls='(GetSystemTimePreciseAsFileTime|SetThreadDescription|GetDpiForWindow|GetDpiForSystem|GetDpiForMonitor|SetProcessDpiAwarenessContext|SetThreadDpiAwarenessContext|AdjustWindowRectExForDpi|SystemParametersInfoForDpi|GetSystemMetricsForDpi|EnableNonClientDpiScaling|CreateFile2|GetAddrInfoExW|GetAddrInfoExCancel|PathCchCombine|WaitOnAddress|WakeByAddressSingle)'

check_program() { # PROGRAM SUBSYSTEM [MANIFEST-PART...]
    local program=$1 subsystem=$2
    local parts=("${@:3}")
    local exe="$work/$name/$program"
    local headers
    headers=$("$triple-objdump" -p "$exe")
    grep -q "Subsystem.*($subsystem)" <<<"$headers" || fail "$program: not a $subsystem program"
    # Resource types 3 (icon), 16 (version) and 24 (manifest), the resource tree's first level.
    grep -Eq '^[0-9a-f]+   Entry: ID: 0x000003,' <<<"$headers" || fail "$program: no icon"
    grep -Eq '^[0-9a-f]+   Entry: ID: 0x000010,' <<<"$headers" || fail "$program: no version resource"
    grep -Eq '^[0-9a-f]+   Entry: ID: 0x000018,' <<<"$headers" || fail "$program: no manifest resource"
    local foreign newer
    foreign=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | grep -Eivx "$system_dlls")
    [ -z "$foreign" ] && sed -n 's/^\s*DLL Name: //p' <<<"$headers" | grep -qx KERNEL32.dll ||
        fail "$program imports DLLs not Windows 7's own: $foreign"
    newer=$(awk '/DLL Name:/ { inside = 1; next }
                 inside && NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print $NF }' <<<"$headers" |
        grep -Ex "$newer_calls")
    [ -z "$newer" ] || fail "$program imports what Windows 7 lacks: $newer"
    grep -q '\.debug' <<<"$("$triple-objdump" -h "$exe")" && fail "$program is not stripped"
    [ "$(stat -c %s "$exe")" -lt "$(stat -c %s "$build/bin/$program")" ] ||
        fail "the packed $program is no smaller than the built one"

    # The version resource's strings are UTF-16: each key is followed by its value.
    local strings16 key value
    strings16=$("$triple-strings" -el "$exe")
    for key in FileVersion ProductVersion; do
        value=$(grep -A1 -x "$key" <<<"$strings16" | sed -n 2p)
        [ "$value" = "$version" ] || fail "$program: $key is «$value», expected «$version»"
    done
    grep -qx 'OriginalFilename' <<<"$strings16" && grep -qx "$program" <<<"$strings16" ||
        fail "$program: no OriginalFilename $program"
    # The fixed part: FILEVERSION major,minor,patch,0 as four 16-bit numbers after the signature.
    local major minor patch fixed want
    IFS=. read -r major minor patch <<<"$version"
    fixed=$(od -An -tx1 -v "$exe" | tr -d ' \n' | grep -o 'bd04effe00000100.\{32\}' | head -1)
    want=$(printf '%02x%02x%02x%02x%02x%02x%02x%02x' $((minor & 255)) $((minor >> 8)) \
        $((major & 255)) $((major >> 8)) 0 0 $((patch & 255)) $((patch >> 8)))
    [ "${fixed:16:16}" = "$want" ] || fail "$program: FILEVERSION is ${fixed:16:16}, expected $want"

    local manifest part
    manifest=$(strings "$exe" | sed -n '/<assembly/,/<\/assembly>/p')
    for part in 'level="asInvoker"' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
        '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' "version=\"$version.0\"" \
        "processorArchitecture=\"$arch\"" "${parts[@]}"; do
        grep -qF "$part" <<<"$manifest" || fail "$program: manifest lacks $part"
    done
}

check_program tarvel-cli.exe 'Windows CUI' \
    '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>' \
    '<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>'
[ ${#programs[@]} -gt 1 ] && check_program tarvel-print.exe 'Windows GUI'

readme="$work/$name/README.txt"
[ "$(head -c3 "$readme" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] || fail "README without BOM"
grep -q $'\r$' "$readme" || fail "README without CR LF"
grep -q "Tarvel Print $version для Windows ($bits бита)" "$readme" || fail "README without Russian heading"
grep -q "Tarvel Print $version for Windows ($bits-bit)" "$readme" || fail "README without English heading"
# How to start each program, and the Windows build's settings.
for part in 'tarvel-print.exe — окно программы' 'tarvel-cli.exe --help' \
    'HKEY_CURRENT_USER\Print_Tarvel' 'tarvel-print.exe is the window'; do
    grep -qF "$part" "$readme" || fail "README lacks «$part»"
done
grep -q 'Permission is hereby granted' "$work/$name/licenses/nlohmann-json.txt" ||
    fail "no MIT notice of nlohmann-json"
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$work/$name/licenses/gcc-runtime-libraries.txt" ||
    fail "no GCC Runtime Library Exception"
grep -q 'winpthreads' "$work/$name/licenses/mingw-w64-runtime-and-winpthreads.txt" ||
    fail "no winpthreads notice"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$work/$name/licenses/GPL-3.txt" || fail "no GPL text"

[ $failures -eq 0 ] && echo "ok   $zip"
exit $((failures > 0))
