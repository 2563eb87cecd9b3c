#!/usr/bin/env bash
# The package as a technician gets it: built by package.sh from the plain build folder,
# unpacked into a temporary root, its programs run from there against the simulator, its
# menu entry, manual pages and completion checked.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(bash scripts/package.sh | tail -n 1)

root=$(mktemp -d /tmp/stanset-package.XXXXXX)
sim=
cleanup() {
    if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
    rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "package-test: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$root/pkg"
bin=$root/pkg/usr/bin
share=$root/pkg/usr/share

for program in stanset stanset-cli stanset-sim; do
    QT_QPA_PLATFORM=offscreen "$bin/$program" --help >/dev/null 2>&1 || fail "$program --help failed"
done
[ -f "$share/stanset/help.html" ] || fail "no help.html in /usr/share/stanset"

# The tool and the window program read the simulator's sample, in the user's data folder
# as the menu entry starts them.
"$bin/stanset-sim" --link "$root/ats" >/dev/null 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$root/ats" ] && break; sleep 0.1; done
export XDG_DATA_HOME=$root/data
"$bin/stanset-cli" info --device "$root/ats" --user-workdir >"$root/info.json" 2>/dev/null ||
    fail "stanset-cli info on the simulator failed"
grep -q '"Model": "KVT700-1"' "$root/info.json" || fail "stanset-cli info did not name the sample's model"
"$bin/stanset-cli" read --device "$root/ats" --user-workdir --out "$root/sample.ats" --tables allsys,lines 2>/dev/null ||
    fail "stanset-cli read of the simulator failed"
"$bin/stanset-cli" dump "$root/sample.ats" --tables allsys >/dev/null || fail "stanset-cli dump of the read failed"
[ -f "$XDG_DATA_HOME/stanset/Stanset_M.cfg" ] || fail "--user-workdir left no options file in \$XDG_DATA_HOME/stanset"
rm -rf "$XDG_DATA_HOME"
QT_QPA_PLATFORM=offscreen "$bin/stanset" --user-workdir --device "$root/ats" --screenshot "$root/shots" >/dev/null 2>&1 ||
    fail "stanset did not read the simulator"
[ -f "$root/shots/main.png" ] || fail "stanset took no picture of its window"
[ -f "$XDG_DATA_HOME/stanset/Stanset_M.cfg" ] || fail "stanset --user-workdir left no options file in \$XDG_DATA_HOME/stanset"

out=$(desktop-file-validate "$share/applications/stanset.desktop" 2>&1) || fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop entry: $out"
grep -qx 'Exec=stanset --user-workdir' "$share/applications/stanset.desktop" || fail "the menu entry must start in the user's folder"
[ -f "$share/icons/hicolor/scalable/apps/stanset.svg" ] && [ -f "$share/icons/hicolor/256x256/apps/stanset.png" ] ||
    fail "icons missing"

for program in stanset stanset-cli stanset-sim; do
    page=$share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "no manual page for $program"
    # UTF-8 pages: the exchange family's name is Cyrillic.
    out=$(LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man $program: $out"
    [ -z "$out" ] || fail "man --warnings on $program(1): $out"
done
# Every subcommand the tool lists has its part of the page.
commands=$("$bin/stanset-cli" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NR > 1 && NF { print $1 }')
[ -n "$commands" ] || fail "stanset-cli --help lists no subcommands"
for c in $commands; do
    zcat "$share/man/man1/stanset-cli.1.gz" | grep -qx "\.SS $c" || fail "stanset-cli(1) lacks the subcommand $c"
done
for part in 'EXIT STATUS' FILES 'SERIAL PORT'; do
    zcat "$share/man/man1/stanset-cli.1.gz" | grep -qx "\.SH $part" || fail "stanset-cli(1) lacks $part"
done

# The completion, as bash-completion loads it.
complete_line() {
    bash -c 'source /usr/share/bash-completion/bash_completion
             compopt() { :; }  # display hints only, and refused outside a real completion
             source "$1"; shift
             COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; COMP_WORDS=("$@")
             [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
             COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
             _stanset_cli stanset-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
             printf "%s\n" "${COMPREPLY[@]}"' _ "$share/bash-completion/completions/stanset-cli" "$@"
}
[ "$(complete_line stanset-cli du)" = dump ] || fail "completion: 'stanset-cli du' does not offer dump"
[ "$(complete_line stanset-cli dump x.ats --tables li)" = lines ] || fail "completion: --tables li"
[ "$(complete_line stanset-cli dump x.ats --tables lines,tr)" = lines,trunks ] || fail "completion: --tables lines,tr"
complete_line stanset-cli read --o | grep -qx -- --out || fail "completion: read --o does not offer --out"
complete_line stanset-cli new --model K | grep -qx KVT250 || fail "completion: new --model K"
echo "package-test: $(basename "$deb") passes"
