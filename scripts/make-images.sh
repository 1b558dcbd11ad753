#!/usr/bin/env bash
# Remakes the README's pictures in docs/images/ from a build of the programs and the example
# magnet (examples/MagData1.txt):
#   field-lines.png  the Plot page's field lines, made by morvantm-cli's --plot-image
#   vectors.png      the Plot page's field vectors, the same way
#   window.png       the desktop program after Run on B Lines, under a virtual X display
# Usage: scripts/make-images.sh [BUILD_DIR]   (default build/normal, built when a program is missing)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build=${1:-build/normal}
images=$source_dir/docs/images
cli=$build/src/cli/morvantm-cli
gui=$build/src/app/morvantm

for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "make-images: $tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
if [ ! -x "$cli" ] || [ ! -x "$gui" ]; then
    [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANT_BENCH=OFF
    cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target morvantm morvantm-cli
fi
cli=$(realpath "$cli")
gui=$(realpath "$gui")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$images" "$work/cli" "$work/gui"
cp examples/MagData1.txt "$work/cli/"
cp examples/MagData1.txt "$work/gui/"

# The command line's pictures, laid out for a page of 700x500 pixels, with the exact solver.
(
    cd "$work/cli"
    "$cli" lines --solver exact --nlines 10 --size 700x500 --plot-image field-lines.png
    "$cli" fieldmap --solver exact --zr2 16 --nzr 16 --rr2 16 --nrr 16 --size 700x500 --plot-image vectors.png
)
cp "$work/cli/field-lines.png" "$work/cli/vectors.png" "$images/"
# The field view's picture goes here too once the field view exists.

# The window: started in a folder holding the example, Run pressed on the page it opens on
# (B Lines), captured when the field-line file has been written and the page repainted.
cat >"$work/screenshot.sh" <<'EOF'
set -euo pipefail
cd "$1"
"$2" &
app=$!
wid=$(xdotool search --sync --onlyvisible --name '^MorvantM - B Field by Permanent Magnets$' | head -n 1)
sleep 1
xdotool windowfocus --sync "$wid"
# The focus starts on the page tabs; the page's tab order then runs from the magnet data file's
# box to Run in nine more steps.
xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
for _ in $(seq 600); do
    [ -f BLines.txt ] && break
    sleep 0.1
done
[ -f BLines.txt ] || { echo "make-images: the run did not write BLines.txt" >&2; kill "$app"; exit 1; }
sleep 1
import -window "$wid" "$3"
kill "$app"
wait "$app" 2>/dev/null || true
EOF
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash "$work/screenshot.sh" "$work/gui" "$gui" "$images/window.png"
echo "make-images: wrote field-lines.png, vectors.png and window.png in $images"
