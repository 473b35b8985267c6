#!/usr/bin/env bash
# convert-example.sh [output-folder]: converts the bundled example presentation (examples/deck)
# into a movie, its host pages and its HTML5 package, the way the add-in does it: the engine runs
# in a pipe host server and one client call runs the conversion.
#
# Installs what is missing (scripts/setup.sh) and builds what the conversion needs into
# QOV_BUILD_DIR (default ./build of the repository): the engine, its helper libraries, pipehost,
# picconv3 and clipencoder, not the tests. The output folder (default ./example-output) gets
# example.swf, example.html, example.js, example.html5.html, example.html5.files/ and the
# conversion's logfile.txt. The movie is then read with Debian's swfparser and the movie check.
# QOV_NO_BUILD=1 takes the build folder as it is (no package check, no build).
# QOV_AS3=1 converts with ActionScript 3 (FLASHVERSION 1, ASVERSION 1): the build then also
# assembles the compiler's install folder <build>/install/, the conversion's install folder.
# QOV_DIVISION=1 divides the output: a main movie that loads one movie per slide.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QOV_BUILD_DIR:-$top/build}
out=${1:-$PWD/example-output}
name=example
slides=4
py=/usr/bin/python3
as3=${QOV_AS3:-0}
division=${QOV_DIVISION:-0}
started=$SECONDS

# What the conversion runs (the target "conversion": the engine with the helper libraries it
# loads, the pipe host, picconv3 and clipencoder), the movie check, and the compiler for
# ActionScript 3.
targets=(conversion moviecheck)
[ "$as3" = 1 ] && targets+=(as3install)

if [ "${QOV_NO_BUILD:-0}" != 1 ]; then
  echo "== 1/3 Packages (scripts/setup.sh)"
  if [ "$as3" = 1 ]; then bash "$top/scripts/setup.sh"; else bash "$top/scripts/setup.sh" --without-as3; fi
  echo "== 2/3 Building the engine, its helper libraries, pipehost, picconv3 and clipencoder" \
    "$([ "$as3" = 1 ] && echo "and the ActionScript 3 compiler ")into $build"
  bash "$top/scripts/build.sh" "$build" --progress --target "${targets[@]}"
fi
echo "== 3/3 Converting the example (examples/deck, $slides slides)"
mkdir -p "$out"
out=$(cd "$out" && pwd)
# The pipe host joins the call's fields with commas and carries each in 255 bytes.
case "$out" in *,*)
  echo "The output folder must not contain a comma: $out" >&2
  exit 1
  ;;
esac
if [ ${#out} -gt 200 ]; then
  echo "The output folder's path is too long for a pipe host call (200 bytes at most): $out" >&2
  exit 1
fi

run=$(mktemp -d "${TMPDIR:-/tmp}/qov-example.XXXXXX")
work=$run/work/
server_pid=
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then kill "$server_pid"; fi
  rm -rf "$run"
}
trap cleanup EXIT

# A fresh copy of the work folder as the add-in leaves it, with its absolute paths filled in.
mkdir -p "$work" "$run/runtime"
chmod 700 "$run/runtime"
cp -r "$top"/examples/deck/work/. "$work"
# The install folder: the example's player files, the picture converter program picconv3 and
# the MP4 encoder clipencoder.
install=$run/install/
mkdir -p "$install"
cp "$top"/examples/deck/install/* "$build/picconv3" "$build/clipencoder" "$install"
if [ "$as3" = 1 ]; then
  install=$build/install/
  [ -f "${install}asc.jar" ] || { echo "No ActionScript 3 compiler in $install" >&2; exit 1; }
fi
"$py" - "${work}convert.txt" "$work" "$install" "$as3" "$division" <<'EOF'
import sys
path, work, install, as3, division = sys.argv[1:6]
text = open(path, "rb").read()
if division == "1":
    text = text.replace(b"DIVISION:0", b"DIVISION:1")
if as3 == "1":
    text = text.replace(b"FLASHVERSION:0", b"FLASHVERSION:1").replace(b"ASVERSION:0", b"ASVERSION:1")
# The description file is in the ANSI code page (CP932): so are the paths in it.
for key, value in ((b"@WORK@", work), (b"@INSTALL@", install)):
    try:
        text = text.replace(key, value.encode("cp932"))
    except UnicodeEncodeError:
        sys.exit("This path cannot be written in the description file (CP932): " + value)
open(path, "wb").write(text)
EOF

# Old outputs of an earlier run go, so that what is checked below is this run's.
rm -rf "$out/$name.swf" "$out/$name"[0-9][0-9][0-9][0-9].swf "$out/$name.html" "$out/$name.js" \
  "$out/$name.html5.html" "$out/$name.html5.files" "$out/logfile.txt"

# The server listens on a socket in its own runtime folder, apart from any other pipe host.
export XDG_RUNTIME_DIR=$run/runtime
pipehost=$build/pipehost
none=(x x x x x x x x x x)
"$pipehost" "$work" INIT "${none[@]}" >"$run/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 600); do
  grep -q 'PipeIN connect start' "$run/server.log" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q 'PipeIN connect start' "$run/server.log"; then
  echo "The pipe host server did not start:" >&2
  cat "$run/server.log" "${work}EXEOUT.DAT" >&2 2>/dev/null || true
  exit 1
fi

# stagebuild(description, output, JPEG quality 80, scale 100 %, compressed, host pages, no loop)
# in the background; the engine leaves a work file "<slide>.END" (4 digits) in the work folder
# as each slide's end is written, which shows how far it is.
"$pipehost" "$work" stagebuild "${work}convert.txt" "$out/$name.swf" 80 100 1 1 0 "" "" "" \
  >"$run/client.log" 2>&1 &
client_pid=$!
shown=0
while kill -0 "$client_pid" 2>/dev/null; do
  # The engine adds and removes work files meanwhile: one that goes while find reads is no fault.
  done_slides=$(find "$work" -maxdepth 1 -name '[0-9][0-9][0-9][0-9].END' 2>/dev/null | wc -l || true)
  while [ "$shown" -lt "$done_slides" ] && [ "$shown" -lt "$slides" ]; do
    shown=$((shown + 1))
    echo "converting slide $shown of $slides"
  done
  sleep 0.05
done
status=0
wait "$client_pid" || status=$?
result=$(head -n 1 "${work}EXEOUT.DAT" 2>/dev/null | tr -d '\r' || true)
# The last slides may end, and their work files go with the conversion's end, between two looks
# (a busy machine looks seldom): a conversion that succeeded has converted every slide.
if [ "$status" -eq 0 ] && [ "$result" = "0" ]; then
  while [ "$shown" -lt "$slides" ]; do
    shown=$((shown + 1))
    echo "converting slide $shown of $slides"
  done
fi
"$pipehost" SHUTDOWN >/dev/null 2>&1 || true
wait "$server_pid" || true
server_pid=
[ -f "${work}logfile.txt" ] && cp "${work}logfile.txt" "$out/logfile.txt"

if [ "$status" -ne 0 ] || [ "$result" != "0" ]; then
  echo "The conversion failed (client exit $status, stagebuild result '${result}')." >&2
  echo "--- client:" >&2
  cat "$run/client.log" >&2
  echo "--- server:" >&2
  cat "$run/server.log" >&2
  [ -f "$out/logfile.txt" ] && { echo "--- log ($out/logfile.txt):" >&2; cat "$out/logfile.txt" >&2; }
  exit 1
fi
echo "converted $slides slides ($((SECONDS - started)) s since the start of this command)"

missing=0
parts=()
[ "$division" = 1 ] && for n in $(seq "$slides"); do parts+=("$(printf '%s%04d.swf' "$name" "$n")"); done
for f in "$name.swf" "${parts[@]}" "$name.html" "$name.js" "$name.html5.html" \
  "$name.html5.files/config.xml" "$name.html5.files/list.xml"; do
  [ -f "$out/$f" ] || { echo "missing: $out/$f" >&2; missing=1; }
done
for n in $(seq "$slides"); do
  f=$(printf '%s.html5.files/%04d.xml' "$name" "$n")
  [ -f "$out/$f" ] || { echo "missing: $out/$f" >&2; missing=1; }
done

echo
echo "Output in $out:"
echo "  movie        $out/$name.swf"
if [ ${#parts[@]} -gt 0 ]; then
  echo "  slide movies $out/${parts[0]} ... ${parts[-1]} (the movie loads them from its folder)"
fi
echo "  host page    $out/$name.html (with $name.js)"
echo "  HTML5 page   $out/$name.html5.html (the HTML5 player itself is not part of the system)"
echo "  HTML5 data   $out/$name.html5.files/ ($(find "$out/$name.html5.files" -type f | wc -l) files)"
echo "  log          $out/logfile.txt (CP932: iconv -f CP932 $out/logfile.txt)"
echo
"$py" "$top/scripts/check_movie.py" "$out/$name.swf" --slides "$slides" \
  --movie-check "$build/moviecheck" || missing=1
# The HTML5 package's XML files (the per-slide data, config.xml, list.xml) are well-formed.
# (A divided movie's "NNNNmain.xml" files hold body lines only, no document.)
xml=("$out/$name.html5.files/"[0-9][0-9][0-9][0-9].xml "$out/$name.html5.files/config.xml" "$out/$name.html5.files/list.xml")
if xmllint --noout "${xml[@]}"; then
  echo "${#xml[@]} HTML5 XML files well-formed"
else
  missing=1
fi
# A browser has no Flash Player any more: the project's player (Ruffle in chromium) shows it.
watch="$py $top/scripts/watch.py"
echo
echo "Watch it (the project's player, Ruffle in chromium):"
echo "  $watch $out/$name.swf --png $out/$name.png   # a picture of slide 1, headless"
echo "  $watch $out/$name.swf --serve                     # then open http://127.0.0.1:8000/"
exit "$missing"
