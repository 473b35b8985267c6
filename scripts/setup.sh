#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (by name), when any is missing, and
# the npm packages of the ActionScript 3 compiler and of the player (pinned by lock files).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t pkgs < <(grep -v '^#' "$here/packages.txt" | sed '/^$/d')
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm comes with Debian's npm package, or with a Node.js that brings its own.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y "${missing[@]}"
fi

# npm packages pinned by committed lock files, each into its folder's node_modules: the
# ActionScript 3 compiler (platform/as3) and the player, Ruffle and playwright-core
# (platform/player/js; playwright-core drives Debian's chromium, no browser is downloaded). npm
# keeps its cache in the user's cache folder, so a rerun needs no network; a folder installs
# again only when its lock file changed since its last install.
node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if [ "$node_major" -lt 20 ]; then
  echo "The player needs Node.js 20 or later (found: $(node --version 2>/dev/null || echo none))." >&2
  exit 1
fi
for folder in "$here/../platform/as3" "$here/../platform/player/js"; do
  stamp=$folder/node_modules/.installed-lock.json
  if ! cmp -s "$folder/package-lock.json" "$stamp"; then
    (cd "$folder" && npm ci --prefer-offline --no-audit --no-fund \
      --cache "${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/npm")
    cp "$folder/package-lock.json" "$stamp"
  fi
done
