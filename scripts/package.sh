#!/usr/bin/env bash
# Builds the Debian package from the plain build folder (BUILD_DIR, default build/), checks
# it with lintian and prints its path on the last line.
#   bash scripts/package.sh        -> build/package/stanset_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/install-package-deps.sh

build=${BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# What the package holds, and no more: a folder without the tests built stays quick.
cmake --build "$build" --target stanset stanset-cli stanset-sim stanset_docs_files >/dev/null
rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/package/stanset_*.deb)
lintian --fail-on error --tag-display-limit 0 "$deb" >&2
echo "$deb"
