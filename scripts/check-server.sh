#!/usr/bin/env bash
# Checks the server's script as a practice's server meets it: installs the Debian package (built by
# scripts/package.sh unless one is named) on a fresh minimal Debian 12 (debootstrap --variant=minbase
# bookworm), runs its copy of the script (/usr/share/kalvora/server.sh) there without questions, and
# then, as ordinary users of that system, lets a desk with the printed setup.ini lines upgrade and back up
# the database on the server at 127.0.0.1. Also moves a database made under SYSDBA over with
# --own-account. Takes a few minutes and needs root (debootstrap, chroot) and the Debian mirror; not part
# of the test command.
#
#   bash scripts/check-server.sh [PACKAGE.deb]
#
# KALVORA_MIRROR names the Debian mirror (default: the first one this machine's apt uses).
#
# The system made has no systemd, so the script starts and stops the server through `service` and the
# package's init script. The server listens on 127.0.0.1 only, on a free port of this machine (the
# system made shares its network), which its firebird.conf names. Every process running in the system
# made is stopped by its process id before the folder and its mounts go.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
[ "$(id -u)" -eq 0 ] || { echo "check-server.sh needs root (debootstrap and chroot)." >&2; exit 2; }

if ! command -v debootstrap >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

deb=${1:-}
[ -n "$deb" ] || deb=$(bash scripts/package.sh | tail -n 1)
deb=$(readlink -f "$deb")

# shellcheck source=scripts/lib/minimal-debian.sh
. scripts/lib/minimal-debian.sh
make_minimal_debian kalvora-server-check
cp "$deb" "$root/tmp/"
# The packages' own scripts start no service here: it would listen on this machine's port 3050.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }
as_user() { # user, command...
    local user=$1
    shift
    chroot --userspec="$user:$user" "$root" env -i PATH=/usr/bin:/bin HOME="/home/$user" LANG=C.UTF-8 "$@"
}
fail() { echo "FAILED: $*" >&2; exit 1; }

echo "== apt-get install ./$(basename "$deb") firebird3.0-server"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends firebird3.0-server >/dev/null
[ -f "$root/usr/share/kalvora/server.sh" ] || fail "the package has no /usr/share/kalvora/server.sh"
in_root useradd --create-home --shell /bin/sh lekarz
in_root useradd --create-home --shell /bin/sh rejestracja

port=
for _ in $(seq 100); do
    candidate=$((20000 + RANDOM % 10000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
        port=$candidate
        break
    fi
done
[ -n "$port" ] || fail "no free port on 127.0.0.1"
fb_conf=$root/etc/firebird/3.0/firebird.conf
sed -i "s/^#\?[[:space:]]*RemoteServicePort[[:space:]]*=.*/RemoteServicePort = $port/" "$fb_conf"
grep -q "^RemoteServicePort = $port$" "$fb_conf" || fail "cannot set the server's port in firebird.conf"

data=/var/lib/firebird/3.0/data
sysdba_password=Sysdba-sprawdzenia-1
admin=(KALVORA_ADMIN_SURNAME=KOWALSKA KALVORA_ADMIN_FIRSTNAME=ANNA KALVORA_ADMIN_LOGIN=akowalska
    KALVORA_ADMIN_PASSWORD=Haslo-sprawdzenia-1)
run_server_sh() { # folder, log, variables and arguments...
    local folder=$1 log=$2
    shift 2
    in_root mkdir -p "$folder"
    # shellcheck disable=SC2016 # the inner shell expands them
    if ! chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root \
        sh -c 'cd "$1" && shift && exec "$@"' sh "$folder" env "$@" </dev/null >"$log" 2>&1; then
        cat "$log"
        fail "server.sh $*"
    fi
    cat "$log"
}
server_runs() { # the guardian and the server of the system made
    local p names=
    for p in $(processes_inside); do names="$names $(cat "/proc/$p/comm" 2>/dev/null)"; done
    [[ $names == *fbguard* && $names == *firebird* ]]
}
# One row of an ini file written with CRLF.
ini_value() { LC_ALL=C sed -n "s/^$2=\(.*\)\r\$/\1/p" "$1" | head -n 1; }
# A query as SYSDBA over TCP; the password reaches isql through its environment.
sysdba_query() { # database, sql
    printf '%s\n' "$2" | chroot "$root" env -i PATH=/usr/bin:/bin ISC_USER=SYSDBA ISC_PASSWORD="$sysdba_password" \
        isql-fb -q "127.0.0.1/$port:$1" | tr -d ' \r' | grep -v '^$' || true
}
# The database's owner: the user who created it (or restored it from a copy).
owner_of() { sysdba_query "$1" "set heading off; select mon\$owner from mon\$database;"; }
desk_works() { # user, database
    local user=$1 home=$root/home/$1/.local/share/kalvora out
    # The first run brings the database up to date (the one moved over is at its old version), the
    # second finds nothing to do.
    for _ in 1 2; do
        out=$(as_user "$user" kalvora --upgrade-database 2>&1) || { echo "$out"; fail "kalvora --upgrade-database as $user"; }
        echo "$out"
    done
    grep -q 'Baza jest aktualna (wersja' <<<"$out" || fail "the desk of $user does not find $2 up to date"
    out=$(as_user "$user" kalvora --backup 2>&1) || { echo "$out"; fail "kalvora --backup as $user"; }
    echo "$out"
    grep -q 'OK - KOPIA WYKONANA POMYŚLNIE' <<<"$out" || fail "kalvora --backup as $user did not say the copy is made"
    local copies=("$home"/KOPIE/*_kopia_baza.fdb)
    [ -f "${copies[0]}" ] || fail "no copy in KOPIE/ of $user"
    [ "$(stat -c %u "${copies[0]}")" = "$(in_root id -u "$user")" ] || fail "the copy in KOPIE/ of $user is not $user's"
}
give_desk() { # user, setup.ini, [sekrety.ini]
    local folder=/home/$1/.local/share/kalvora
    in_root install -d -m 0700 -o "$1" -g "$1" "/home/$1/.local" "/home/$1/.local/share" "$folder"
    in_root install -m 0600 -o "$1" -g "$1" "$2" "$folder/setup.ini"
    [ -z "${3:-}" ] || in_root install -m 0600 -o "$1" -g "$1" "$3" "$folder/sekrety.ini"
}
check_lines() { # setup-stanowisko.ini, log, database
    local ini=$root$1
    [ "$(stat -c %a "$ini")" = 600 ] || fail "$1 is readable by others"
    [ "$(ini_value "$ini" Lokalne)" = 0 ] || fail "$1: Lokalne is not 0"
    [ "$(ini_value "$ini" Serwer)" = "127.0.0.1/$port" ] || fail "$1: Serwer is not 127.0.0.1/$port"
    [ "$(ini_value "$ini" Baza_DB)" = "$3" ] || fail "$1: Baza_DB is not $3"
    [ "$(ini_value "$ini" Login)" = KALVORA ] || fail "$1: Login is not the program's own user"
    [ -n "$(ini_value "$ini" Haslo)" ] || fail "$1: no Haslo"
    ! grep -qi sysdba "$ini" || fail "$1 names SYSDBA"
    grep -q '^  Login=KALVORA$' "$2" || fail "the printed lines do not name the program's own user"
    ! grep -i '^  .*sysdba' "$2" || fail "the printed lines name SYSDBA"
    ! grep -qF "$sysdba_password" "$2" "$ini" || fail "the SYSDBA password is shown or handed to the desks"
}

echo "== server.sh (a new installation, the server on 127.0.0.1/$port)"
run_server_sh /root/serwer "$root/root/serwer.log" "${admin[@]}" KALVORA_SYSDBA_PASSWORD="$sysdba_password" \
    KALVORA_SERVER_NAME=127.0.0.1 KALVORA_BIND_ADDRESS=127.0.0.1 bash /usr/share/kalvora/server.sh
server_runs || fail "server.sh did not leave the server running (service firebird3.0 start)"
grep -q '^RemoteBindAddress = 127.0.0.1$' "$fb_conf" || fail "the server does not listen on 127.0.0.1 only"
grep -qF "ISC_PASSWORD=\"$sysdba_password\"" "$root/etc/firebird/3.0/SYSDBA.password" ||
    fail "SYSDBA.password does not hold the new SYSDBA password"
check_lines /root/serwer/setup-stanowisko.ini "$root/root/serwer.log" "$data/BAZA_KALVORA.FDB"
secrets=$root/root/serwer/sekrety-stanowisko.ini
[ "$(stat -c %a "$secrets")" = 600 ] || fail "sekrety-stanowisko.ini is readable by others"
grep -qE '^Klucz=[A-Za-z0-9]{32}'$'\r''$' "$secrets" || fail "sekrety-stanowisko.ini has no key of its own"
[ "$(owner_of "$data/BAZA_KALVORA.FDB")" = KALVORA ] || fail "the database is not the program's user's"

echo "== a desk (lekarz) with setup-stanowisko.ini and sekrety-stanowisko.ini: --upgrade-database, --backup"
give_desk lekarz /root/serwer/setup-stanowisko.ini /root/serwer/sekrety-stanowisko.ini
desk_works lekarz "$data/BAZA_KALVORA.FDB"

echo "== server.sh --own-account (a database made under SYSDBA)"
old=$data/STARA_KALVORA.FDB
in_root mkdir -m 0700 /root/stara
printf '[POLACZENIE]\r\nLokalne=1\r\nBaza_DB=%s\r\nLogin=SYSDBA\r\n' "$old" >"$root/root/stara/setup.ini"
in_root env "${admin[@]}" QT_QPA_PLATFORM=offscreen kalvora --home /root/stara --create-database ||
    fail "kalvora --create-database of a database under SYSDBA"
in_root chown firebird:firebird "$old"
[ "$(owner_of "$old")" = SYSDBA ] || fail "the database to move over is not SYSDBA's"
run_server_sh /root/przeniesienie "$root/root/przeniesienie.log" KALVORA_DATABASE="$old" \
    KALVORA_SERVER_NAME=127.0.0.1 bash /usr/share/kalvora/server.sh --own-account
server_runs || fail "server.sh --own-account did not leave the server running"
ls "$root$old".przed-kontem-* >/dev/null 2>&1 || fail "the file before the move is not kept beside it"
[ "$(owner_of "$old")" = KALVORA ] || fail "the moved database is not the program's user's"
check_lines /root/przeniesienie/setup-stanowisko.ini "$root/root/przeniesienie.log" "$old"
[ ! -e "$root/root/przeniesienie/sekrety-stanowisko.ini" ] || fail "--own-account made a new cipher key"

echo "== a desk (rejestracja) of the moved database, under the shipped key: --upgrade-database, --backup"
give_desk rejestracja /root/przeniesienie/setup-stanowisko.ini
desk_works rejestracja "$old"

echo "OK - server.sh installs the server on a minimal Debian 12, its desks use the program's own user"
