#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it. The program's
# folder (setup.ini, the database, KOPIE/, PDF/, XML/) is $KALVORA_HOME, by
# default ~/.local/share/kalvora. Without a display the window is served on a
# virtual X display through VNC on the loopback address only.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
# Lets ccache reuse objects built in another checkout of the same sources.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$repo}
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target kalvora -j "${KALVORA_JOBS:-$(nproc)}"

home=${KALVORA_HOME:-$HOME/.local/share/kalvora}
# The folder holds patients' data: readable by its owner only.
mkdir -p -m 700 "$home"
export KALVORA_HOME=$home
echo "Program folder: $home"

program=("$repo/build/dev/bin/kalvora" --home "$home" "$@")
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "${program[@]}"
fi

# No display: a private X server and a VNC server bound to 127.0.0.1.
display_no=${KALVORA_DISPLAY:-77}
port=${KALVORA_VNC_PORT:-5900}
state=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$state"' EXIT
Xvfb ":$display_no" -screen 0 1280x900x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_no" ] && break; sleep 0.1; done
password=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 8)
x11vnc -storepasswd "$password" "$state/vncpass" >/dev/null 2>&1
x11vnc -display ":$display_no" -localhost -rfbport "$port" -rfbauth "$state/vncpass" \
    -forever -shared -quiet >"$state/vnc.log" 2>&1 &
echo "No display found. The window is on a VNC server at 127.0.0.1:$port (password: $password)."
echo "From another machine: ssh -L $port:127.0.0.1:$port this-host, then a VNC viewer on localhost:$port."
DISPLAY=":$display_no" "${program[@]}"
