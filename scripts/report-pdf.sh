#!/usr/bin/env bash
# The configuration report of a simulated exchange as a PDF and as page pictures, to look
# at frames, widths and texts the way a spreadsheet program lays them out. Installs
# LibreOffice (large, so not among the project's own packages) and poppler-utils if missing.
#   scripts/report-pdf.sh [build folder] [output folder] [model]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
out=${2:-"$build/report-pdf"}
model=${3:-KVT700-1}

missing=()
for p in libreoffice-calc-nogui poppler-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --build "$build" --target stanset-sim stanset-cli
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT

# Read the simulated exchange into a file, then report on it.
"$build/stanset-sim" --model "$model" --link "$work/exchange" >/dev/null &
sim=$!
for _ in $(seq 50); do [ -e "$work/exchange" ] && break; sleep 0.1; done
"$build/stanset-cli" read --device "$work/exchange" --workdir "$work" --out "$work/sample.ats"
kill "$sim"
"$build/stanset-cli" report "$work/sample.ats" --workdir "$work" --out "$out/report-$model.xlsx" --force

HOME="$work" soffice --headless --convert-to pdf --outdir "$out" "$out/report-$model.xlsx" >/dev/null
pdftoppm -png -r 70 "$out/report-$model.pdf" "$out/report-$model"
ls "$out"
