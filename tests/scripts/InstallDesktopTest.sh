#!/usr/bin/env bash
# scripts/install-desktop as a user runs it: the Exec= line it writes follows the
# desktop-entry quoting rules for any program path, a relative path and no path at all
# name the program: tests/scripts/InstallDesktopTest.sh <source folder>.
set -euo pipefail
root=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
entry=$XDG_DATA_HOME/applications/quillmere.desktop
failures=0

# The copy of scripts/install-desktop that check runs, and the folder it runs it from.
script=$root/scripts/install-desktop
here=$PWD

# check <expected Exec= line, with @HOME@ for the temporary folder> [arguments]
check() {
    local expected=${1//@HOME@/$home}
    shift
    rm -f "$entry"
    (cd "$here" && bash "$script" "$@")
    local exec_line
    exec_line=$(grep '^Exec=' "$entry")
    if [ "$exec_line" != "$expected" ]; then
        printf 'for %s\n  wrote    %s\n  expected %s\n' "${*:-no argument}" "$exec_line" "$expected" >&2
        failures=$((failures + 1))
    fi
    # Every other line is the shipped entry's own.
    if ! diff <(grep -v '^Exec=' "$root/data/quillmere.desktop") <(grep -v '^Exec=' "$entry") >&2; then
        failures=$((failures + 1))
    fi
}

check 'Exec="@HOME@/bin/quillmere" %u' "$home/bin/quillmere"
# Quotes, '$', a backquote and a backslash take a backslash, which the string escaping
# then doubles; '%' is doubled; '|', '&', blanks and "'" stand as they are.
check "$(cat <<'LINE'
Exec="@HOME@/odd dir/a|b&c\\$d\\`e\\"f\\\\g%%h'i/quillmere" %u
LINE
)" "$home/odd dir/a|b&c\$d\`e\"f\\g%h'i/quillmere"
check 'Exec="@HOME@/two\nlines/quillmere" %u' "$home/two"$'\n'"lines/quillmere"

# As the README has a new user run it, from a clone: a path relative to the clone
# names the program wherever the entry is started from, and without a path the
# Release build is registered, built first when it is not there. Here the clone is a
# copy whose package installer and build stand in for the real ones and leave a note.
clone=$home/clone
mkdir -p "$clone/scripts" "$clone/data/icons"
cp "$root/scripts/install-desktop" "$clone/scripts/"
cp "$root/data/quillmere.desktop" "$clone/data/"
cp "$root/data/icons/quillmere.svg" "$clone/data/icons/"
cat >"$clone/scripts/install-deps" <<'STEP'
#!/usr/bin/env bash
echo install-deps >>"$(dirname "$0")/../steps"
STEP
cat >"$clone/scripts/build" <<'STEP'
#!/usr/bin/env bash
echo "build $*" >>"$(dirname "$0")/../steps"
mkdir -p "$2/src" && printf '#!/bin/sh\n' >"$2/src/quillmere" && chmod +x "$2/src/quillmere"
STEP
chmod +x "$clone/scripts/install-deps" "$clone/scripts/build"
script=$clone/scripts/install-desktop
here=$clone
check 'Exec="@HOME@/clone/bin/quillmere" %u' bin/quillmere
steps() {
    local expected=$1 ran
    ran=$(cat "$clone/steps" 2>/dev/null || true)
    if [ "$ran" != "$expected" ]; then
        printf 'ran\n%s\nexpected\n%s\n' "$ran" "$expected" >&2
        failures=$((failures + 1))
    fi
    rm -f "$clone/steps"
}
steps ''
check 'Exec="@HOME@/clone/build/release/src/quillmere" %u'
steps "install-deps
build Release $clone/build/release quillmere"
check 'Exec="@HOME@/clone/build/release/src/quillmere" %u'
steps ''
if (cd "$clone" && bash "$script" one two 2>/dev/null); then
    echo 'two programs were taken' >&2
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ]
