#!/usr/bin/env bash
# Renders packaging/stanset-256.png from packaging/stanset.svg after the drawing changes.
# The PNG is kept in the repository so that building and packaging need no rasteriser;
# this installs one (librsvg2-bin) when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v rsvg-convert >/dev/null; then
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends librsvg2-bin
fi
rsvg-convert -w 256 -h 256 packaging/stanset.svg -o packaging/stanset-256.png
