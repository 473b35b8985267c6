#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (by name), when any is missing, and
# the ActionScript 3 compiler's npm package (pinned by platform/as3/package-lock.json) into
# platform/as3/node_modules, when the lock file changed since the last install.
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

as3=$here/../platform/as3
stamp=$as3/node_modules/.installed-lock.json
if ! cmp -s "$as3/package-lock.json" "$stamp"; then
  (cd "$as3" && npm ci --prefer-offline --no-audit --no-fund \
    --cache "${XDG_CACHE_HOME:-$HOME/.cache}/npm")
  cp "$as3/package-lock.json" "$stamp"
fi
