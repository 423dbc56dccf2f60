#!/usr/bin/env bash
# scripts/install-desktop writes an Exec= line that follows the desktop-entry quoting
# rules for any binary path: tests/scripts/InstallDesktopTest.sh <source folder>.
set -euo pipefail
root=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
entry=$XDG_DATA_HOME/applications/quillmere.desktop
failures=0

# check <binary path> <expected Exec= line, with @HOME@ for the temporary folder>
check() {
    local expected=${2//@HOME@/$home}
    bash "$root/scripts/install-desktop" "$1"
    local exec_line
    exec_line=$(grep '^Exec=' "$entry")
    if [ "$exec_line" != "$expected" ]; then
        printf 'for %s\n  wrote    %s\n  expected %s\n' "$1" "$exec_line" "$expected" >&2
        failures=$((failures + 1))
    fi
    # Every other line is the shipped entry's own.
    if ! diff <(grep -v '^Exec=' "$root/data/quillmere.desktop") <(grep -v '^Exec=' "$entry") >&2; then
        failures=$((failures + 1))
    fi
}

check "$home/bin/quillmere" 'Exec="@HOME@/bin/quillmere" %u'
# Quotes, '$', a backquote and a backslash take a backslash, which the string escaping
# then doubles; '%' is doubled; '|', '&', blanks and "'" stand as they are.
check "$home/odd dir/a|b&c\$d\`e\"f\\g%h'i/quillmere" \
    "$(cat <<'LINE'
Exec="@HOME@/odd dir/a|b&c\\$d\\`e\\"f\\\\g%%h'i/quillmere" %u
LINE
)"
check "$home/two"$'\n'"lines/quillmere" 'Exec="@HOME@/two\nlines/quillmere" %u'

[ "$failures" -eq 0 ]
