#!/usr/bin/env bash
# Builds the Debian packages in a configured build folder and checks them without installing them:
# their names, metadata and contents, the desktop entry and AppStream metadata, and the unpacked
# programs themselves (the version, and the coil report of the shipped example); morvantm-cli,
# the command line's own package: its contents, its Depends without the desktop's libraries, and
# the unpacked program meshing iron through its unpacked plugin; and, when the
# build has the Python module, python3-morvantm: its dependencies, its one module in Debian's
# dist-packages, and the unpacked module computing the field the unpacked command line computes.
# Usage: scripts/check-package.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD_DIR}
source_dir=$PWD
app_id=io.github.morvantm.MorvantM

fail() {
    echo "check-package: $*" >&2
    exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
arch=$(dpkg --print-architecture)
deb=$build/morvantm_${version}_${arch}.deb
clideb=$build/morvantm-cli_${version}_${arch}.deb

python=$(sed -n 's/^MORVANT_PYTHON:BOOL=//p' "$build/CMakeCache.txt")
pydeb=$build/python3-morvantm_${version}_${arch}.deb

rm -f "$build"/morvantm_*.deb "$build"/morvantm-cli_*.deb "$build"/python3-morvantm_*.deb
cmake --build "$build" --target package
[ -f "$deb" ] || fail "$deb was not made"
[ -f "$clideb" ] || fail "$clideb was not made"
if [ "$python" = ON ]; then
    [ -f "$pydeb" ] || fail "$pydeb was not made"
fi

# Metadata: name, version, and Depends computed from the shared libraries, Qt among them.
info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = morvantm ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
depends_names=$(sed 's/ *([^)]*)//g; s/ *, */\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 morvantm-cli; do
    grep -qxF "$lib" <<<"$depends_names" || fail "Depends does not name $lib: $depends"
done
grep -qF "morvantm-cli (= $version)" <<<"$depends" || fail "morvantm does not need morvantm-cli $version: $depends"
grep -q '^ Description: ' <<<"$info" || fail "no Description"

# The command line's package: the program, its plugin and page, and the libraries they link,
# none of the desktop's.
clifield() { dpkg-deb --field "$clideb" "$1"; }
[ "$(clifield Package)" = morvantm-cli ] || fail "Package is '$(clifield Package)'"
[ "$(clifield Version)" = "$version" ] || fail "morvantm-cli Version is '$(clifield Version)'"
[ "$(clifield Architecture)" = "$arch" ] || fail "morvantm-cli Architecture is '$(clifield Architecture)'"
# Read whole before grep: with pipefail, grep -q leaving early would fail the writer by SIGPIPE.
cliinfo=$(dpkg-deb --info "$clideb")
grep -q '^ Description: ' <<<"$cliinfo" || fail "morvantm-cli has no Description"
clidepends=$(clifield Depends)
clidepends_names=$(sed 's/ *([^)]*)//g; s/ *, */\n/g' <<<"$clidepends")
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6svg6 libcholmod3; do
    grep -qxF "$lib" <<<"$clidepends_names" || fail "morvantm-cli does not depend on $lib: $clidepends"
done
grep -qx 'libgmsh[0-9.]*' <<<"$clidepends_names" || fail "morvantm-cli does not depend on Gmsh: $clidepends"
if grep -Eqi 'widgets|qcustomplot|printsupport|^morvantm$' <<<"$clidepends_names"; then
    fail "morvantm-cli depends on the desktop's libraries: $clidepends"
fi
clifiles=$(dpkg-deb --contents "$clideb" | awk '$1 !~ /^d/ {print $NF}' | sort)
cliexpected=$(printf '%s\n' ./usr/bin/morvantm-cli ./usr/lib/morvantm/libmorvantm-mesher.so \
    ./usr/share/doc/morvantm-cli/LICENSE ./usr/share/doc/morvantm-cli/copyright \
    ./usr/share/man/man1/morvantm-cli.1.gz | sort)
[ "$clifiles" = "$cliexpected" ] || fail "morvantm-cli holds other files than its own: $clifiles"

# Contents: every file a user expects, and nothing outside /usr.
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
expected=(
    ./usr/bin/morvantm
    ./usr/share/man/man1/morvantm.1.gz
    "./usr/share/applications/$app_id.desktop"
    "./usr/share/metainfo/$app_id.metainfo.xml"
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    ./usr/share/doc/morvantm/copyright
    ./usr/share/doc/morvantm/LICENSE
    ./usr/share/doc/morvantm/README.md
    ./usr/share/doc/morvantm/CHANGELOG.md
    ./usr/share/doc/morvantm/examples/MagData1.txt
    ./usr/share/doc/morvantm/examples/MagData1.toml
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for f in "${expected[@]}"; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
outside=$(grep -v -e '^\./$' -e '^\./usr/' <<<"$contents" || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
! grep -q 'dist-packages' <<<"$contents" || fail "the Python module is in $(basename "$deb")"
! grep -q -e 'morvantm-cli' -e 'usr/lib/morvantm' <<<"$contents" || fail "the command line is in $(basename "$deb")"

# Unpacked into a temporary folder: the metadata validates, and the programs run from there.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp/root"
dpkg-deb -x "$clideb" "$tmp/root"
root=$tmp/root/usr

desktop-file-validate "$root/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml"
grep -qx "Icon=$app_id" "$root/share/applications/$app_id.desktop" || fail "the desktop entry's Icon is not $app_id"
grep -q "<id>$app_id</id>" "$root/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$root/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo does not launch $app_id.desktop"
grep -q "<release version=\"$version\"" "$root/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo has no release $version"
for size in 16 48 256; do
    grep -q "PNG image data, $size x $size" <<<"$(file "$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png")" ||
        fail "the ${size}x${size} icon is not a PNG of that size"
done
for page in morvantm morvantm-cli; do
    grep -q "^\.TH \"${page^^}\" \"1\" .*\"MorvantM $version\"" <<<"$(zcat "$root/share/man/man1/$page.1.gz")" ||
        fail "$page.1.gz is not the manual page $page(1) of $version"
done

# The programs link Qt from the system, and no build folder.
for prog in bin/morvantm bin/morvantm-cli lib/morvantm/libmorvantm-mesher.so; do
    if readelf -d "$root/$prog" | grep -Eq 'R(UN)?PATH'; then
        fail "$prog carries a library search path"
    fi
done
# Gmsh is the plugin's alone; the command line links no widgets.
if readelf -d "$root/bin/morvantm-cli" | grep -Eqi 'NEEDED.*(gmsh|widgets|qcustomplot)'; then
    fail "morvantm-cli links Gmsh or the desktop's libraries"
fi
out=$("$root/bin/morvantm-cli" --version)
[ "$out" = "morvantm-cli $version" ] || fail "morvantm-cli --version printed '$out'"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/bin/morvantm" --version)
[ "$out" = "morvantm $version" ] || fail "morvantm --version printed '$out'"
(cd "$tmp" && "$root/bin/morvantm-cli" report --mag "$root/share/doc/morvantm/examples/MagData1.txt") >"$tmp/report"
cmp "$tmp/report" "$source_dir/tests/data/cli/report-example/expected/stdout" ||
    fail "the unpacked morvantm-cli's report of the example differs from the expected report"
# The unpacked command line finds the unpacked plugin beside it (the build tree's is out of the way).
mv "$build/lib/morvantm/libmorvantm-mesher.so" "$tmp/hidden-mesher.so"
status=0
(cd "$tmp" && env -u MORVANTM_MESHER "$root/bin/morvantm-cli" mesh --mag "$source_dir/examples/PotMagnet.toml" --image mesh.png) \
    >"$tmp/mesh.out" 2>&1 || status=$?
mv "$tmp/hidden-mesher.so" "$build/lib/morvantm/libmorvantm-mesher.so"
[ "$status" = 0 ] && [ -s "$tmp/mesh.png" ] ||
    fail "the unpacked morvantm-cli did not mesh iron with its plugin: $(cat "$tmp/mesh.out")"

if [ "$python" = ON ]; then
    pyfield() { dpkg-deb --field "$pydeb" "$1"; }
    [ "$(pyfield Package)" = python3-morvantm ] || fail "Package is '$(pyfield Package)'"
    [ "$(pyfield Version)" = "$version" ] || fail "python3-morvantm Version is '$(pyfield Version)'"
    pydepends=$(pyfield Depends)
    pydepends_names=$(sed 's/ *([^)]*)//g; s/ *, */\n/g' <<<"$pydepends")
    for dep in python3 python3-numpy libc6 libstdc++6; do
        grep -qxF "$dep" <<<"$pydepends_names" || fail "python3-morvantm does not depend on $dep: $pydepends"
    done
    pyversion=$(/usr/bin/python3 -c 'import sys; print("%d.%d" % sys.version_info[:2])')
    grep -qF "python3 (>= $pyversion)" <<<"$pydepends" || fail "python3-morvantm does not need python3 $pyversion"
    pyfiles=$(dpkg-deb --contents "$pydeb" | awk '$1 !~ /^d/ {print $NF}')
    [ "$(wc -l <<<"$pyfiles")" = 4 ] && grep -qx './usr/lib/python3/dist-packages/morvantm\.cpython-[0-9]*-.*\.so' \
        <<<"$pyfiles" && grep -qx './usr/lib/python3/dist-packages/morvantm\.pyi' <<<"$pyfiles" &&
        grep -qx './usr/lib/python3/dist-packages/morvantm-stubs/__init__\.pyi' <<<"$pyfiles" &&
        grep -qx './usr/lib/python3/dist-packages/morvantm-stubs/plot\.pyi' <<<"$pyfiles" ||
        fail "python3-morvantm holds more or less than its module and its stubs: $pyfiles"
    dpkg-deb -x "$pydeb" "$tmp/pyroot"
    module=$(ls "$tmp"/pyroot/usr/lib/python3/dist-packages/morvantm.*.so)
    if readelf -d "$module" | grep -Eq 'R(UN)?PATH'; then
        fail "the Python module carries a library search path"
    fi
    # The module of the package, run by Debian's interpreter, against the unpacked command line.
    example=$root/share/doc/morvantm/examples/MagData1.txt
    out=$(cd "$tmp" && PYTHONPATH="$tmp/pyroot/usr/lib/python3/dist-packages" /usr/bin/python3 -c '
import sys, morvantm
assert morvantm.__version__ == sys.argv[2], morvantm.__version__
b = morvantm.field(morvantm.Design.load(sys.argv[1]), 7.5, 6, b_unit="G")
print("%.17g %.17g" % (b[0], b[1]))' "$example" "$version")
    cli=$("$root/bin/morvantm-cli" field --mag "$example" --r 7.5 --z 6 --solver exact | cut -d' ' -f1,2)
    [ "$out" = "$cli" ] || fail "the packaged module gives '$out' where morvantm-cli gives '$cli'"
    echo "check-package: $(basename "$pydeb") is complete (Depends: $pydepends)"
fi

echo "check-package: $(basename "$clideb") is complete (Depends: $clidepends)"
echo "check-package: $(basename "$deb") is complete ($(wc -l <<<"$contents") entries; Depends: $depends)"
