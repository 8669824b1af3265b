#!/usr/bin/env bash
# Prepares the machine that holds the practice's database for several desks: installs the Firebird 3
# server, sets its SYSDBA password, creates the database from the delivered scripts in the server's
# data folder, brings it to the current version, and prints the setup.ini lines every desk needs
# (also written, with the enciphered password, to setup-stanowisko.ini in the current folder).
#
#   bash scripts/server.sh
#
# Asked when not in the environment: KALVORA_SYSDBA_PASSWORD, and for the first member of staff
# KALVORA_ADMIN_SURNAME, KALVORA_ADMIN_FIRSTNAME, KALVORA_ADMIN_LOGIN, KALVORA_ADMIN_PASSWORD.
# Optional: KALVORA_DATABASE (default /var/lib/firebird/3.0/data/BAZA_KALVORA.FDB), KALVORA_SERVER_NAME
# (what the desks call this machine; default its host name), KALVORA_BIND_ADDRESS (the address the server
# listens on; default every address of the machine), KALVORA_CIPHER_KEY (when the installation has its
# own key), KALVORA_BIN (a built kalvora; otherwise the installed one, or in a checkout it is built here).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

fb_conf=/etc/firebird/3.0/firebird.conf
security=/var/lib/firebird/3.0/system/security3.fdb
password_file=/etc/firebird/3.0/SYSDBA.password
database=${KALVORA_DATABASE:-/var/lib/firebird/3.0/data/BAZA_KALVORA.FDB}
server_name=${KALVORA_SERVER_NAME:-$(hostname -f 2>/dev/null || hostname)}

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

if [ -e "$database" ]; then
    echo "The database $database exists already; nothing is changed." >&2
    exit 2
fi

echo "Installing the Firebird 3 server..."
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends firebird3.0-server firebird3.0-utils python3

ask KALVORA_SYSDBA_PASSWORD "SYSDBA password of the database server" secret
ask KALVORA_ADMIN_SURNAME "Surname of the first member of staff"
ask KALVORA_ADMIN_FIRSTNAME "First name of the first member of staff"
ask KALVORA_ADMIN_LOGIN "Login of the first member of staff"
ask KALVORA_ADMIN_PASSWORD "Password of the first member of staff" secret

# The installed package's copy of this script uses the installed program.
if [ -z "${KALVORA_BIN:-}" ] && [ ! -f "$repo/CMakeLists.txt" ] && command -v kalvora >/dev/null; then
    KALVORA_BIN=$(command -v kalvora)
fi
if [ -z "${KALVORA_BIN:-}" ]; then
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

echo "Setting the SYSDBA password..."
quoted=${KALVORA_SYSDBA_PASSWORD//\'/\'\'}
# Through standard input, never the command line other users can read.
printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$quoted" |
    "${as_root[@]}" isql-fb -q -user SYSDBA "$security"
"${as_root[@]}" chown firebird:firebird "$security"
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

echo "Creating $database..."
work=$(mktemp -d)
trap '"${as_root[@]}" systemctl start firebird3.0 2>/dev/null || "${as_root[@]}" service firebird3.0 start; rm -rf "$work"' EXIT
printf '[POLACZENIE]\r\nLokalne=1\r\nBaza_DB=%s\r\nLogin=SYSDBA\r\n' "$database" >"$work/setup.ini"
"${as_root[@]}" mkdir -p "$(dirname "$database")"
"${as_root[@]}" env KALVORA_ADMIN_SURNAME="$KALVORA_ADMIN_SURNAME" KALVORA_ADMIN_FIRSTNAME="$KALVORA_ADMIN_FIRSTNAME" \
    KALVORA_ADMIN_LOGIN="$KALVORA_ADMIN_LOGIN" KALVORA_ADMIN_PASSWORD="$KALVORA_ADMIN_PASSWORD" \
    QT_QPA_PLATFORM=offscreen "$KALVORA_BIN" --home "$work" --create-database
"${as_root[@]}" env QT_QPA_PLATFORM=offscreen "$KALVORA_BIN" --home "$work" --upgrade-database
"${as_root[@]}" chown firebird:firebird "$database"
"${as_root[@]}" chmod 0660 "$database"

# Haslo is the SYSDBA password under the program's cipher: the Windows-1250 bytes shifted by the key.
python3 - "$KALVORA_SYSDBA_PASSWORD" "${KALVORA_CIPHER_KEY:-%^&TROMBALIX)(!~}" "$server_name" "$database" <<'EOF'
import os, sys
password, key, server, database = sys.argv[1:5]
key = key.encode("ascii")
plain = password.encode("cp1250", errors="replace")
cipher = bytes((b + key[i % len(key)]) % 256 for i, b in enumerate(plain))
lines = [b"[POLACZENIE]", b"Lokalne=0", b"Serwer=" + server.encode("cp1250"),
         b"Baza_DB=" + database.encode("cp1250"), b"Login=SYSDBA", b"Haslo=" + cipher]
fd = os.open("setup-stanowisko.ini", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
with os.fdopen(fd, "wb") as f:
    f.write(b"\r\n".join(lines) + b"\r\n")
print("\nEvery desk needs in setup.ini beside the program:\n")
for line in lines[:-1]:
    print("  " + line.decode("cp1250"))
print("  Haslo=<the SYSDBA password enciphered; setup-stanowisko.ini here holds the whole section>")
EOF
echo
echo "Copy setup-stanowisko.ini to each desk as setup.ini (or merge its [POLACZENIE] section), and let"
echo "the desks reach port 3050 of $server_name."
