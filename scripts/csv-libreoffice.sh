#!/usr/bin/env bash
# The common book of a simulated exchange through LibreOffice Calc and back: exported as
# CSV, opened with every column as text, one cell changed, saved as CSV again and imported;
# diff must show exactly that change. Installs LibreOffice (large, so not among the
# project's own packages) if missing.
#   scripts/csv-libreoffice.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}

if ! dpkg-query -W -f='${Status}' libreoffice-calc-nogui 2>/dev/null | grep -q 'install ok installed'; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends libreoffice-calc-nogui
fi

cmake --build "$build" --target stanset-sim stanset-cli
work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT
cli=("$build/stanset-cli")

"$build/stanset-sim" --link "$work/exchange" >/dev/null &
sim=$!
for _ in $(seq 50); do [ -e "$work/exchange" ] && break; sleep 0.1; done
"${cli[@]}" read --device "$work/exchange" --workdir "$work" --out "$work/office.ats"
kill "$sim"

"${cli[@]}" export "$work/office.ats" --workdir "$work" --tables commonbook --out "$work/csv" 2>/dev/null
# Separator ";", quote '"', UTF-8 (76), from row 1, all three columns as text (format 2).
HOME="$work" soffice --headless --infilter='CSV:59,34,76,1,1/2/2/2/3/2' --convert-to fods \
  --outdir "$work/calc" "$work/csv/commonbook.csv" >/dev/null
# The change a person would make in the sheet: entry 070's number.
sed -i 's/84951234567/84951234568/' "$work/calc/commonbook.fods"
HOME="$work" soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' \
  --outdir "$work/back" "$work/calc/commonbook.fods" >/dev/null
echo "--- as LibreOffice saved it:"
head -3 "$work/back/commonbook.csv"

"${cli[@]}" set "$work/office.ats" --workdir "$work" --out "$work/office2.ats" --csv "$work/back/commonbook.csv"
echo "--- the import changed:"
changes=$("${cli[@]}" diff "$work/office.ats" "$work/office2.ats" --workdir "$work" || true)
echo "$changes"
[ "$changes" = "commonbook 070 Number: 84951234567 -> 84951234568" ] && echo "exactly that change: OK"
