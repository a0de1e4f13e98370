#!/bin/bash
# Starts `wayland_session.sh ARGS...` on a D-Bus session of its own that can start only the
# portals a screenshot needs. The document portal is left out: it mounts a FUSE file system,
# which a test machine may not allow, and xdg-desktop-portal then waits on it.
set -u
here=$(dirname "$(readlink -f "$0")")
bus=$(mktemp -d)
mkdir "$bus/services"
for service in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.wlr \
               org.freedesktop.impl.portal.desktop.gtk org.freedesktop.impl.portal.PermissionStore; do
    cp "/usr/share/dbus-1/services/$service.service" "$bus/services/" 2>/dev/null
done
cat > "$bus/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$bus</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$bus/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-run-session --config-file="$bus/session.conf" -- "$here/wayland_session.sh" "$@"
status=$?
rm -rf "$bus"
exit $status
