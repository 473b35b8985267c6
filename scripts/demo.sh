#!/usr/bin/env bash
# demo.sh [output-folder]: installs what is missing, builds what a conversion runs (not the
# tests) and converts the bundled example work folder (scripts/convert-example.sh), saying at
# each stage what it does and at the end where the output is and how to watch it.
set -euo pipefail
exec bash "$(cd "$(dirname "$0")" && pwd)/convert-example.sh" "$@"
