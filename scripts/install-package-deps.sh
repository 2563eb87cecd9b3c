#!/usr/bin/env bash
# Installs the Debian packages that building and checking the .deb need, beyond those of
# install-deps.sh. Safe to run again.
#   dpkg-dev           dpkg-shlibdeps, which computes the package's dependencies from the binaries
#   lintian            checks the package against Debian's policy
#   desktop-file-utils desktop-file-validate for the menu entry
#   bash-completion    the completion functions the stanset-cli completion script is written on
#   man-db             man --warnings, to check the manual pages
set -euo pipefail
exec bash "$(dirname "$0")/install-deps.sh" dpkg-dev lintian desktop-file-utils bash-completion man-db
