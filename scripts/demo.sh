#!/usr/bin/env bash
# demo.sh [output-folder]: builds the project and converts the bundled example work folder
# (scripts/convert-example.sh).
set -euo pipefail
exec bash "$(cd "$(dirname "$0")" && pwd)/convert-example.sh" "$@"
