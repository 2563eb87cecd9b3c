#!/usr/bin/env bash
# Installs the Debian packages that building and checking the .deb need, beyond those of
# install-deps.sh. Safe to run again.
#   dpkg-dev           dpkg-shlibdeps, which computes the package's dependencies from the binaries
#   lintian            checks the package against Debian's policy
#   desktop-file-utils desktop-file-validate for the menu entry
#   bash-completion    the completion functions the stanset-cli completion script is written on
#   man-db             man --warnings, to check the manual pages
#   file               lintian reads the binaries' types with it
set -euo pipefail

packages=(dpkg-dev lintian desktop-file-utils bash-completion man-db file)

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
