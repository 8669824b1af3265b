#!/usr/bin/env bash
# Prepares the machine that holds the practice's database for several desks: installs the Firebird 3
# server, sets its SYSDBA password, creates the database from the delivered scripts in the server's
# data folder, brings it to the current version, and prints the setup.ini lines every desk needs
# (also written, with the enciphered password, to setup-stanowisko.ini in the current folder).
#
# The desks never get SYSDBA: the script makes a database user of the program's own (KALVORA unless
# KALVORA_DB_USER says otherwise, with a random password unless KALVORA_DB_PASSWORD gives one) that owns
# the database, so that the upgrades of a new version still run from the desks, while the SYSDBA
# password stays on this machine.
#
#   bash scripts/server.sh                 # a new installation
#   bash scripts/server.sh --own-account   # an installation whose desks log in as SYSDBA moves over
#
# --own-account keeps the data: the database is copied with gbak and restored under the program's user
# (which makes it the owner), the old file stays beside it as BAZA_KALVORA.FDB.przed-kontem-<time>, and a
# new setup-stanowisko.ini is written for the desks.
#
# Asked when not in the environment: KALVORA_SYSDBA_PASSWORD, and for the first member of staff
# KALVORA_ADMIN_SURNAME, KALVORA_ADMIN_FIRSTNAME, KALVORA_ADMIN_LOGIN, KALVORA_ADMIN_PASSWORD.
# Optional: KALVORA_DATABASE (default /var/lib/firebird/3.0/data/BAZA_KALVORA.FDB), KALVORA_SERVER_NAME
# (what the desks call this machine; default its host name), KALVORA_BIND_ADDRESS (the address the server
# listens on; default every address of the machine), KALVORA_CIPHER_KEY (when the installation has its
# own key), KALVORA_BIN (a built kalvora; otherwise the installed one, or in a checkout it is built here).
set -euo pipefail
mode=new
case "${1:-}" in
"") ;;
--own-account) mode=own-account ;;
*)
    echo "usage: bash scripts/server.sh [--own-account]" >&2
    exit 2
    ;;
esac
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
# The program run as root gets its secrets through the environment, never on a command line that every
# user of the machine can read.
as_root_env=()
# shellcheck disable=SC2054 # the variables are one comma-separated argument
[ "$(id -u)" -ne 0 ] &&
    as_root_env=(sudo --preserve-env=KALVORA_ADMIN_SURNAME,KALVORA_ADMIN_FIRSTNAME,KALVORA_ADMIN_LOGIN,KALVORA_ADMIN_PASSWORD,KALVORA_CIPHER_KEY,QT_QPA_PLATFORM)

fb_conf=/etc/firebird/3.0/firebird.conf
security=/var/lib/firebird/3.0/system/security3.fdb
password_file=/etc/firebird/3.0/SYSDBA.password
database=${KALVORA_DATABASE:-/var/lib/firebird/3.0/data/BAZA_KALVORA.FDB}
server_name=${KALVORA_SERVER_NAME:-$(hostname -f 2>/dev/null || hostname)}
db_user=${KALVORA_DB_USER:-KALVORA}
if ! [[ $db_user =~ ^[A-Za-z][A-Za-z0-9_]{0,30}$ ]] || [ "${db_user^^}" = SYSDBA ]; then
    echo "KALVORA_DB_USER must be a plain user name (letters, digits, _) other than SYSDBA." >&2
    exit 2
fi
db_user=${db_user^^}

ask() { # variable, prompt, secret
    local value=${!1:-}
    if [ -z "$value" ]; then
        if [ "${3:-}" = secret ]; then
            read -r -s -p "$2: " value && echo
            local again
            read -r -s -p "$2 (once more): " again && echo
            [ "$value" = "$again" ] || { echo "The two entries differ." >&2; exit 2; }
        else
            read -r -p "$2: " value
        fi
    fi
    [ -n "$value" ] || { echo "$2 is needed." >&2; exit 2; }
    printf -v "$1" '%s' "$value"
    export "${1?}"
}

if [ "$mode" = new ] && "${as_root[@]}" test -e "$database"; then
    echo "The database $database exists already; nothing is changed." >&2
    echo "(bash scripts/server.sh --own-account moves an existing installation to the program's own user.)" >&2
    exit 2
fi
if [ "$mode" = own-account ] && ! "${as_root[@]}" test -f "$database"; then
    echo "There is no database $database to move over." >&2
    exit 2
fi

echo "Installing the Firebird 3 server..."
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends firebird3.0-server firebird3.0-utils python3

if [ "$mode" = new ]; then
    ask KALVORA_SYSDBA_PASSWORD "SYSDBA password of the database server" secret
    ask KALVORA_ADMIN_SURNAME "Surname of the first member of staff"
    ask KALVORA_ADMIN_FIRSTNAME "First name of the first member of staff"
    ask KALVORA_ADMIN_LOGIN "Login of the first member of staff"
    ask KALVORA_ADMIN_PASSWORD "Password of the first member of staff" secret
fi
# Nobody types the program's password: the desks get it enciphered in setup-stanowisko.ini.
if [ -z "${KALVORA_DB_PASSWORD:-}" ]; then
    KALVORA_DB_PASSWORD=$(python3 -c 'import secrets; print(secrets.token_urlsafe(18))')
fi
export KALVORA_DB_PASSWORD

# A new installation gets a random cipher key of its own before anything is enciphered, so the new
# database and the desks use the same one.
write_secrets=0
if [ "$mode" = new ] && [ -z "${KALVORA_CIPHER_KEY:-}" ]; then
    KALVORA_CIPHER_KEY=$(python3 -c 'import secrets
letters = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789"
print("".join(secrets.choice(letters) for _ in range(32)))')
    write_secrets=1
fi
[ -n "${KALVORA_CIPHER_KEY:-}" ] && export KALVORA_CIPHER_KEY

# The desks reach the server at its port: Firebird's host/port form when it is not the usual 3050.
port=$(sed -n 's/^[[:space:]]*RemoteServicePort[[:space:]]*=[[:space:]]*\([0-9][0-9]*\).*/\1/p' "$fb_conf" | tail -n 1)
port=${port:-3050}
desk_server=$server_name
[ "$port" != 3050 ] && [[ $server_name != */* ]] && desk_server=$server_name/$port

# The installed package's copy of this script uses the installed program.
if [ -z "${KALVORA_BIN:-}" ] && [ ! -f "$repo/CMakeLists.txt" ] && command -v kalvora >/dev/null; then
    KALVORA_BIN=$(command -v kalvora)
fi
if [ "$mode" = new ] && [ -z "${KALVORA_BIN:-}" ]; then
    echo "Building the program..."
    bash "$repo/scripts/install-deps.sh"
    cmake -S "$repo" --preset dev >/dev/null
    cmake --build --preset dev --target kalvora -j "${KALVORA_JOBS:-$(nproc)}"
    KALVORA_BIN=$repo/build/dev/bin/kalvora
fi

# The password and the new database are made with the engine's own files, so the service is stopped
# meanwhile; it is started again whatever happens.
"${as_root[@]}" systemctl stop firebird3.0 2>/dev/null || "${as_root[@]}" service firebird3.0 stop || true
trap '"${as_root[@]}" systemctl start firebird3.0 2>/dev/null || "${as_root[@]}" service firebird3.0 start' EXIT

# Through standard input, never the command line other users can read.
set_user_password() { # user, password
    local quoted=${2//\'/\'\'}
    printf "create or alter user %s password '%s' using plugin Srp;\ncommit;\n" "$1" "$quoted" |
        "${as_root[@]}" isql-fb -q -user SYSDBA "$security"
    "${as_root[@]}" chown firebird:firebird "$security"
}

echo "Setting the password of the program's database user $db_user..."
set_user_password "$db_user" "$KALVORA_DB_PASSWORD"
# The engine lets a user other than SYSDBA make a database (and restore a copy) only when granted.
printf 'grant create database to user %s;\ncommit;\n' "$db_user" |
    "${as_root[@]}" isql-fb -q -user SYSDBA "$security"

if [ "$mode" = new ]; then
    echo "Setting the SYSDBA password..."
    set_user_password SYSDBA "$KALVORA_SYSDBA_PASSWORD"
    if "${as_root[@]}" test -f "$password_file"; then
        # The package keeps the password there for its maintenance scripts (root only).
        "${as_root[@]}" sed -i "/^ISC_PASSWORD=/d" "$password_file"
        printf 'ISC_PASSWORD="%s"\n' "${KALVORA_SYSDBA_PASSWORD//\"/\\\"}" | "${as_root[@]}" tee -a "$password_file" >/dev/null
    fi

    # The server listens beyond this machine only when told to: the package binds it to localhost.
    if [ -n "${KALVORA_BIND_ADDRESS:-}" ]; then
        "${as_root[@]}" sed -i "s/^RemoteBindAddress *=.*/RemoteBindAddress = ${KALVORA_BIND_ADDRESS}/" "$fb_conf"
    else
        "${as_root[@]}" sed -i "s/^RemoteBindAddress *=/#&/" "$fb_conf"
    fi
fi

work=$(mktemp -d)
trap '"${as_root[@]}" systemctl start firebird3.0 2>/dev/null || "${as_root[@]}" service firebird3.0 start; rm -rf "$work"' EXIT

if [ "$mode" = own-account ]; then
    # The engine makes whoever restores a copy its owner; the copy is read and written with the
    # engine's own files while the service is stopped.
    echo "Copying $database..."
    "${as_root[@]}" gbak -b -g -user SYSDBA "$database" "$work/kopia.fbk"
    echo "Restoring it under $db_user..."
    "${as_root[@]}" gbak -c -user "$db_user" "$work/kopia.fbk" "$work/nowa.fdb"
    kept="$database.przed-kontem-$(date +%Y%m%d%H%M%S)"
    "${as_root[@]}" mv "$database" "$kept"
    "${as_root[@]}" mv "$work/nowa.fdb" "$database"
    "${as_root[@]}" chown firebird:firebird "$database"
    "${as_root[@]}" chmod 0660 "$database"
    echo "The database now belongs to $db_user; the file before the move is $kept."
else
    echo "Creating $database..."
    # Made through the embedded engine under the program's user, which so becomes the database's owner.
    printf '[POLACZENIE]\r\nLokalne=1\r\nBaza_DB=%s\r\nLogin=%s\r\n' "$database" "$db_user" >"$work/setup.ini"
    "${as_root[@]}" mkdir -p "$(dirname "$database")"
    export QT_QPA_PLATFORM=offscreen
    "${as_root_env[@]}" "$KALVORA_BIN" --home "$work" --create-database
    "${as_root_env[@]}" "$KALVORA_BIN" --home "$work" --upgrade-database
    "${as_root[@]}" chown firebird:firebird "$database"
    "${as_root[@]}" chmod 0660 "$database"
fi

# Haslo is the program's database password under the program's cipher: the Windows-1250 bytes shifted
# by the key. A new installation's own key (made above unless KALVORA_CIPHER_KEY names the one it has)
# is handed to the desks in sekrety-stanowisko.ini beside setup-stanowisko.ini. An installation that
# moves over keeps its key: KALVORA_CIPHER_KEY when it has its own, the shipped one otherwise, since the
# eWUS password in its database is enciphered under it. The key and the password reach Python through
# the environment only.
KALVORA_WRITE_SECRETS=$write_secrets python3 - "$desk_server" "$database" "$db_user" <<'EOF'
import os, sys
server, database, user = sys.argv[1:4]
password = os.environ["KALVORA_DB_PASSWORD"]
key = os.environ.get("KALVORA_CIPHER_KEY") or "%^&TROMBALIX)(!~"
if os.environ.get("KALVORA_WRITE_SECRETS") == "1":
    fd = os.open("sekrety-stanowisko.ini", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(b"[SEKRETY]\r\nKlucz=" + key.encode("ascii") + b"\r\n")
key = key.encode("ascii")
plain = password.encode("cp1250", errors="replace")
cipher = bytes((b + key[i % len(key)]) % 256 for i, b in enumerate(plain))
lines = [b"[POLACZENIE]", b"Lokalne=0", b"Serwer=" + server.encode("cp1250"),
         b"Baza_DB=" + database.encode("cp1250"), b"Login=" + user.encode("ascii"), b"Haslo=" + cipher]
fd = os.open("setup-stanowisko.ini", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
with os.fdopen(fd, "wb") as f:
    f.write(b"\r\n".join(lines) + b"\r\n")
print("\nEvery desk needs in setup.ini beside the program:\n")
for line in lines[:-1]:
    print("  " + line.decode("cp1250"))
print("  Haslo=<the password of " + user + " enciphered; setup-stanowisko.ini here holds the whole section>")
EOF
echo
echo "Copy setup-stanowisko.ini to each desk as setup.ini (or merge its [POLACZENIE] section), and let"
echo "the desks reach port $port of $server_name."
if [ "$write_secrets" = 1 ]; then
    echo "Copy sekrety-stanowisko.ini to each desk's program folder as sekrety.ini (mode 0600): the desks"
    echo "decipher Haslo and the eWUS password with the key it holds."
fi
