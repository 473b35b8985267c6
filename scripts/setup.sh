#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (by name), when any is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t pkgs < <(grep -v '^#' "$here/packages.txt" | sed '/^$/d')
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y "${missing[@]}"
fi

# The player (Ruffle and playwright-core, pinned by the committed lock file) into
# platform/player/js/node_modules. npm keeps its cache in the user's cache folder, so a rerun
# needs no network. playwright-core drives Debian's chromium: no browser is downloaded.
node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if [ "$node_major" -lt 20 ]; then
  echo "The player needs Node.js 20 or later (found: $(node --version 2>/dev/null || echo none))." >&2
  exit 1
fi
player=$here/../platform/player/js
# npm's record of what node_modules holds matches the lock file: nothing to install.
in_sync=$(node -e '
  const want = require(process.argv[1]).packages, have = require(process.argv[2]).packages;
  delete want[""];
  process.stdout.write(JSON.stringify(want) === JSON.stringify(have) ? "yes" : "no");' \
  "$player/package-lock.json" "$player/node_modules/.package-lock.json" 2>/dev/null || echo no)
if [ "$in_sync" != yes ]; then
  (cd "$player" && npm ci --prefer-offline --no-audit --no-fund \
    --cache "${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/npm")
fi
