#!/bin/bash
# Runs a command inside a headless Sway session with PipeWire and the desktop portals, on the
# D-Bus session this script was started in (dbus-run-session). Sway refuses to run as root, so
# the caller starts this as an ordinary user.
set -u
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1
export WLR_RENDERER=pixman XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
# GTK services look for the accessibility bus, which no test session has, and wait for it.
export NO_AT_BRIDGE=1 GTK_A11Y=none
config=$runtime/sway.conf
echo 'output HEADLESS-1 resolution 1920x1080 bg #336699 solid_color' > "$config"
sway -c "$config" > "$runtime/sway.log" 2>&1 &
sway_pid=$!
pipewire > "$runtime/pipewire.log" 2>&1 &
pipewire_pid=$!
for _ in $(seq 50); do
    display=$(ls "$runtime" | grep -m1 '^wayland-[0-9]*$')
    [ -n "$display" ] && break
    sleep 0.1
done
export WAYLAND_DISPLAY=$display QT_QPA_PLATFORM=wayland
# The socket comes before the compositor is ready, and the portals connect to PipeWire as they
# start: wait for the compositor's output and PipeWire's socket.
for _ in $(seq 100); do
    ipc=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -1)
    [ -n "$ipc" ] && [ -S "$runtime/pipewire-0" ] &&
        swaymsg -s "$ipc" -t get_outputs 2>/dev/null | grep -q HEADLESS-1 && break
    sleep 0.1
done
dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_RUNTIME_DIR NO_AT_BRIDGE \
    GTK_A11Y
"$@"
status=$?
kill "$sway_pid" "$pipewire_pid"
wait "$sway_pid" "$pipewire_pid" 2>/dev/null
rm -rf "$runtime"
exit $status
