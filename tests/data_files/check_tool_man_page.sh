#!/bin/sh
# Every command parvello-tool lists in its help has an entry in its man page.
set -eu
tool=$1
page=$2
commands=$("$tool" --help | sed -n 's/^  parvello-tool \([a-z-]*\).*/\1/p')
[ -n "$commands" ] || { echo "parvello-tool --help lists no commands" >&2; exit 1; }
status=0
for command in $commands; do
    # Entries start with the command in bold, its dashes escaped for groff.
    escaped=$(printf '%s' "$command" | sed 's/-/\\\\-/g')
    if ! grep -Eq "^(\\\\fB$escaped\\\\fR|\\.B $escaped)( |\$)" "$page"; then
        echo "the man page lacks the command $command" >&2
        status=1
    fi
done
exit $status
