#!/usr/bin/env bash
# Installs the build into an empty prefix and checks that a desktop would find everything there:
# the programs, the desktop entry, the icons, the metainfo, the man pages, the manual, and the
# presentation type in a MIME database built from the installed package file.
set -euo pipefail
build="$1"
prefix="$2"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

id=io.github.parvello.Parvello
missing=0
for file in bin/parvello bin/parvello-tool \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/mime/packages/$id.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
    share/icons/hicolor/128x128/apps/$id.png share/icons/hicolor/256x256/apps/$id.png \
    share/man/man1/parvello.1.gz share/man/man1/parvello-play.1.gz \
    share/man/man1/parvello-tool.1.gz share/parvello/help/index.html; do
    if [ ! -e "$prefix/$file" ]; then
        echo "not installed: $file" >&2
        missing=1
    fi
done
[ "$missing" -eq 0 ] || exit 1

for size in 48 128 256; do
    got=$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png")
    case "$got" in
    *"$size x $size"*) ;;
    *) echo "the ${size}x${size} icon is $got" >&2; exit 1 ;;
    esac
done

for page in parvello parvello-play parvello-tool; do
    if ! MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1.gz" 2>&1 | grep -q "^NAME"; then
        echo "the man page of $page does not read" >&2
        exit 1
    fi
done

update-mime-database "$prefix/share/mime" >/dev/null 2>&1
if ! grep -qx "50:application/x-parvello-presentation:\*\.pvs" "$prefix/share/mime/globs2"; then
    echo "the MIME database has no glob for .pvs presentations" >&2
    exit 1
fi

# The validator of an installed tree also checks that the entry and the icon are where the
# metainfo says; it must pass quietly.
appstreamcli validate-tree --no-net "$prefix"
echo "installed tree complete"
