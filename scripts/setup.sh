#!/usr/bin/env bash
# setup.sh [--without-as3]: installs the Debian packages the build and the tests need (by name),
# when any is missing, and the npm packages of the ActionScript 3 compiler and of the player
# (pinned by lock files). --without-as3 leaves out the compiler's (about 330 MB), which only
# ActionScript 3 conversions and the tests use.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
folders=("$here/../platform/as3" "$here/../platform/player/js")
[ "${1:-}" = --without-as3 ] && folders=("$here/../platform/player/js")
mapfile -t pkgs < <(grep -v '^#' "$here/packages.txt" | sed '/^$/d')
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm comes with Debian's npm package, or with a Node.js that brings its own.
command -v npm >/dev/null || missing+=(npm)
# apt-get as root; while another package manager holds apt's lock (another apt, or the system's
# automatic updates soon after it starts) it waits and tries again, up to 10 minutes.
apt_get() {
  local tries=0 status output
  output=$(mktemp)
  while :; do
    status=0
    $sudo apt-get -o DPkg::Lock::Timeout=30 "$@" 2>&1 | tee "$output" || status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ]; then
      rm -f "$output"
      return 0
    fi
    if ! grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' \
      "$output"; then
      rm -f "$output"
      return "$status"
    fi
    tries=$((tries + 1))
    if [ $tries -ge 20 ]; then
      rm -f "$output"
      echo "The package manager stayed locked by another program for 10 minutes. Let it finish" >&2
      echo "(see: ps -C apt,apt-get,dpkg,unattended-upgr -o pid,etime,args), then run this" >&2
      echo "command again." >&2
      return 1
    fi
    echo "The package manager is busy (another program holds its lock); trying again in 30 s" \
      "($tries of 20)." >&2
    sleep 30
  done
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
      echo "Installing packages needs root: run this as root, or install sudo." >&2
      exit 1
    }
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt_get update
  apt_get install -y "${missing[@]}"
else
  echo "All ${#pkgs[@]} Debian packages are installed."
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
for folder in "${folders[@]}"; do
  stamp=$folder/node_modules/.installed-lock.json
  if ! cmp -s "$folder/package-lock.json" "$stamp"; then
    echo "Installing the npm packages of ${folder#"$here/../"} (pinned by its package-lock.json)"
    (cd "$folder" && npm ci --prefer-offline --no-audit --no-fund \
      --cache "${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/npm")
    cp "$folder/package-lock.json" "$stamp"
  fi
done
