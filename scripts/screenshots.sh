#!/usr/bin/env bash
# Makes the pictures of docs/img/: builds the program, fills a demonstration database in a temporary
# program folder (kalvora --demo-data) and photographs each main window on a private virtual X
# display, so it needs no screen of its own. The test command never runs it.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$repo}
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target kalvora kalvora_zrzuty -j "${KALVORA_JOBS:-$(nproc)}"

out=${1:-$repo/docs/img}
mkdir -p "$out"
state=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$state"
}
trap cleanup EXIT

home="$state/kalvora"
mkdir -p "$home"
build/dev/bin/kalvora --home "$home" --demo-data | tee "$state/demo.log"
password=$(sed -n 's/^Konto demonstracyjne - hasło: //p' "$state/demo.log")
[ -n "$password" ] || { echo "kalvora --demo-data gave no password" >&2; exit 1; }

# A display number nobody uses, on a server that listens on no network port.
display_no=${KALVORA_SCREENSHOT_DISPLAY:-}
if [ -z "$display_no" ]; then
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display_no=$n; break; }
    done
fi
Xvfb ":$display_no" -screen 0 1280x800x24 -nolisten tcp >"$state/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_no" ] && break; sleep 0.1; done

rm -f "$out"/[0-9][0-9]_*.png
DISPLAY=":$display_no" QT_QPA_PLATFORM=xcb KALVORA_DEMO_PASSWORD="$password" \
    build/dev/bin/kalvora_zrzuty --home "$home" --out "$out"
echo "Obrazy w $out"
