#!/usr/bin/env bash
# Checks the shipped tarvel-status units as systemd itself reads them, with no running systemd:
# `systemd-analyze verify` is clean in a test root holding the installed program and man page,
# `systemd-analyze security --offline` rates the service's exposure at most 2.5, the service
# runs as no fixed user of ours with root's powers, and the password is nowhere in its command.
# Exits 77 (skipped) where systemd-analyze is missing.
# Usage: systemd_test.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: systemd_test.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
command -v systemd-analyze >/dev/null || {
    echo "SKIP: systemd-analyze is missing (scripts/deps installs systemd)"
    exit 77
}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-systemd-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

service="$here/systemd/tarvel-status.service"
timer="$here/systemd/tarvel-status.timer"

# A root as a package installs it: the units, the program, the man page; and systemd's own
# units, which the timer and the service's default dependencies name.
root="$tmp/root"
units="$root/usr/lib/systemd/system"
mkdir -p "$units" "$root/usr/bin" "$root/usr/share/man/man1" "$root/etc"
for folder in /usr/lib/systemd/system /lib/systemd/system; do
    [ -f "$folder/sysinit.target" ] && cp -a "$folder/." "$units/" && break
done
[ -f "$units/sysinit.target" ] || fail "no systemd units on this machine to verify against"
cp "$service" "$timer" "$units/"
cp "$build/bin/tarvel-cli" "$root/usr/bin/"
gzip -9nc "$build/packaging/man/tarvel-cli.1" >"$root/usr/share/man/man1/tarvel-cli.1.gz"

# verify also runs `man` for Documentation=man:tarvel-cli(1): the page is found in the root.
MANPATH="$root/usr/share/man" systemd-analyze verify --root="$root" \
    tarvel-status.service tarvel-status.timer >"$tmp/verify.log" 2>&1 ||
    { cat "$tmp/verify.log" >&2; fail "systemd-analyze verify reports the units"; }
[ ! -s "$tmp/verify.log" ] || { cat "$tmp/verify.log" >&2; fail "systemd-analyze verify warns"; }

systemd-analyze security --offline=yes --root="$root" tarvel-status.service >"$tmp/security.log" 2>&1 ||
    { cat "$tmp/security.log" >&2; fail "systemd-analyze security failed"; }
exposure=$(sed -n 's/.*Overall exposure level for tarvel-status.service: \([0-9.]*\).*/\1/p' "$tmp/security.log")
[ -n "$exposure" ] || { cat "$tmp/security.log" >&2; fail "no exposure level in the report"; }
awk -v e="$exposure" 'BEGIN { exit !(e <= 2.5) }' ||
    { grep '✗' "$tmp/security.log" >&2; fail "exposure $exposure is above 2.5"; }

# The value of KEY in the service (the last one given).
value() { sed -n "s/^$1=//p" "$service" | tail -n1; }

# Not root: a dynamic user in the serial ports' group and the textfile folder's.
[ "$(value DynamicUser)" = yes ] || fail "the service does not run as a dynamic user"
for group in dialout tarvel-status; do
    value SupplementaryGroups | tr ' ' '\n' | grep -qx "$group" || fail "the service is not in $group"
done
grep -q '^User=' "$service" && fail "the service names a User= as well as DynamicUser="
grep -q 'addgroup --system --quiet tarvel-status' "$here/debian/postinst" ||
    fail "the package's postinst does not make the group tarvel-status"
for script in "$here/debian/postinst" "$here/debian/postrm"; do
    sh -n "$script" || fail "$script does not parse"
done

# The password is read from the environment file, never put on the command line that every
# local user sees in the process list.
execstart=$(value ExecStart)
case "$execstart" in
*--password*) fail "ExecStart passes the password: $execstart" ;;
esac
grep -q '^Environment=.*TARVEL_PASSWORD' "$service" &&
    fail "the password stands in Environment=, which systemctl show gives to every user"
grep -q '^TARVEL_PASSWORD=' "$here/systemd/tarvel-status.default" ||
    fail "the example environment file has no TARVEL_PASSWORD"
echo "exposure $exposure"
