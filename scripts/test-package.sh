#!/usr/bin/env bash
# Builds the Debian package from a finished build, installs it with dpkg, starts the installed
# programs on a private X11 desktop (Xvfb, openbox, trayer) and removes the package again.
# Needs root (or sudo) and refuses to run over a Parvello package that is already installed.
#
#   scripts/test-package.sh [BUILD_DIR]      (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build/release}")"
run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if dpkg-query -W -f='${Status}' parvello 2>/dev/null | grep -q "install ok installed"; then
    echo "test-package: a parvello package is installed already; remove it first" >&2
    exit 1
fi

work="$(mktemp -d)"
pids=()
installed=0
finish() {
    local status=$?
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ "$installed" -eq 1 ]; then run dpkg -r parvello >/dev/null || status=1; fi
    rm -rf "$work"
    exit "$status"
}
trap finish EXIT
fail() { echo "test-package: $*" >&2; exit 1; }

echo "== building the package"
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb="$(ls "$work"/package/parvello_*.deb)"
dpkg-deb -f "$deb" Depends

echo "== installing $deb"
installed=1
run dpkg -i "$deb"
for file in /usr/bin/parvello /usr/bin/parvello-tool \
    /usr/share/applications/io.github.parvello.Parvello.desktop \
    /usr/share/icons/hicolor/scalable/apps/io.github.parvello.Parvello.svg \
    /usr/share/man/man1/parvello.1.gz /usr/share/parvello/help/index.html; do
    [ -e "$file" ] || fail "$file is not installed"
done
grep -q "application/x-parvello-presentation" /usr/share/mime/globs2 ||
    fail "the MIME database does not know .pvs presentations"

# A fresh user: private home, settings, runtime and desktop folders; the system's data only.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS=/usr/local/share:/usr/share
unset XDG_CURRENT_DESKTOP XDG_CONFIG_DIRS
mkdir -p "$HOME" "$XDG_CONFIG_HOME/parvello" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[Startup]\nshow=0\n' >"$XDG_CONFIG_HOME/parvello/parvello.ini"

if [ -e /usr/share/applications/mimeinfo.cache ]; then
    [ "$(xdg-mime query default application/x-parvello-presentation)" = \
        io.github.parvello.Parvello.desktop ] || fail "presentations do not open in Parvello"
fi

echo "== starting the installed programs"
convert -size 64x48 "xc:#00c878" "$work/teal.png"
parvello-tool make "$work/show.pvs" "$work/teal.png" >/dev/null
parvello-tool info "$work/show.pvs" | grep -q "1" || fail "parvello-tool cannot read its own show"

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
pids+=($!)
read -r -t 20 display <&3 || fail "Xvfb did not start"
export DISPLAY=":$display"
openbox >/dev/null 2>&1 &
pids+=($!)
trayer --edge top --align right --widthtype pixel --width 100 >/dev/null 2>&1 &
pids+=($!)
sleep 1

# Starts the installed program with FILE and waits up to 20 s for a window titled TITLE.
open_and_wait() {
    local file="$1" title="$2"
    /usr/bin/parvello "$file" &
    pids+=($!)
    timeout 20 xdotool search --sync --onlyvisible --name "$title" >/dev/null
}
open_and_wait "$work/show.pvs" "^Parvello Designer$" ||
    fail "the installed designer did not show the presentation"
open_and_wait "$work/teal.png" "^Parvello Image Editor$" ||
    fail "the installed editor did not open the picture"

mkdir -p "$build/package-test"
import -window root "$build/package-test/installed.png" 2>/dev/null || true

echo "== removing the package"
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
pids=()
run dpkg -r parvello >/dev/null
installed=0
[ ! -e /usr/bin/parvello ] || fail "/usr/bin/parvello stayed after removal"
echo "package test passed"
