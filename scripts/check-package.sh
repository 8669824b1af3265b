#!/usr/bin/env bash
# Checks the Debian package as a practice's computer meets it: builds it (scripts/package.sh), runs
# lintian on it, then installs it with apt on a fresh minimal Debian 12 (debootstrap --variant=minbase
# bookworm, nothing added by hand) and, as an ordinary user there, runs `kalvora --help`, `--version`,
# `--create-database`, `--backup` and a start of the window on a virtual display. Takes a few minutes and
# needs root (debootstrap, chroot) and the Debian mirror; not part of the test command.
#
#   bash scripts/check-package.sh [PACKAGE.deb]
#
# KALVORA_MIRROR names the Debian mirror (default: the first one this machine's apt uses).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
[ "$(id -u)" -eq 0 ] || { echo "check-package.sh needs root (debootstrap and chroot)." >&2; exit 2; }

need=()
for tool in debootstrap lintian; do command -v "$tool" >/dev/null || need+=("$tool"); done
if [ ${#need[@]} -gt 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

deb=${1:-}
[ -n "$deb" ] || deb=$(bash scripts/package.sh | tail -n 1)
deb=$(readlink -f "$deb")
echo "== lintian $deb"
lintian --fail-on error --tag-display-limit 0 "$deb"

# shellcheck source=scripts/lib/minimal-debian.sh
. scripts/lib/minimal-debian.sh
make_minimal_debian kalvora-check
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
as_user() { chroot --userspec=lekarz:lekarz "$root" env -i PATH=/usr/bin:/bin HOME=/home/lekarz LANG=C.UTF-8 "$@"; }

echo "== apt-get install ./$(basename "$deb")"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
in_root useradd --create-home --shell /bin/sh lekarz

fail() { echo "FAILED: $*" >&2; exit 1; }
echo "== kalvora --help, --version (as lekarz)"
as_user kalvora --help | grep -q 'Użycie: kalvora' || fail "kalvora --help"
version=$(dpkg-deb -f "$deb" Version)
[ "$(as_user kalvora --version)" = "kalvora $version" ] || fail "kalvora --version is not $version"

echo "== kalvora --create-database, --backup"
as_user env KALVORA_ADMIN_SURNAME=KOWALSKA KALVORA_ADMIN_FIRSTNAME=ANNA KALVORA_ADMIN_LOGIN=akowalska \
    KALVORA_ADMIN_PASSWORD=Haslo-sprawdzenia-1 kalvora --create-database || fail "kalvora --create-database"
data=$root/home/lekarz/.local/share/kalvora
[ -f "$data/BAZA_KALVORA.FDB" ] || fail "no database in ~/.local/share/kalvora"
[ "$(stat -c %a "$data")" = 700 ] || fail "the program's folder is not readable by its owner only"
as_user kalvora --backup || fail "kalvora --backup"
ls "$data"/KOPIE/*.fdb >/dev/null 2>&1 || fail "no copy in KOPIE/"

echo "== the window on a virtual display"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb x11-utils >/dev/null
as_user sh -c 'Xvfb :57 -nolisten tcp >/dev/null 2>&1 & x=$!; sleep 2
    DISPLAY=:57 kalvora >/tmp/okno.log 2>&1 & k=$!
    found=1
    for _ in $(seq 40); do
        sleep 0.5
        kill -0 $k 2>/dev/null || break
        if DISPLAY=:57 xwininfo -root -tree | grep -q "\"Kalvora"; then found=0; break; fi
    done
    kill $k $x 2>/dev/null; wait $k 2>/dev/null
    cat /tmp/okno.log
    exit $found' || fail "the main window did not appear"

echo "OK - the package installs on a minimal Debian 12 and works as an ordinary user"
