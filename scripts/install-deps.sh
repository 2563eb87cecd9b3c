#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, or those named as
# arguments. Safe to run again: packages already present are not fetched a second time.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libgmock-dev
  qt6-base-dev qt6-translations-l10n libxlsxwriter-dev nlohmann-json3-dev libcli11-dev
  xvfb xauth clang libclang-rt-14-dev
  unzip
)
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
