#!/bin/sh
# Builds the Debian package, unpacks it into a temporary root as a fresh machine would hold it
# and runs the programs from there, with no help from the build tree.
# Usage: package_test.sh CPACK BUILD_DIR
set -eu
cpack=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$work"/cpack/*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# The libraries the programs and their modules link must be named, or the package installs and
# cannot start.
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for library in libsdl2 libadplug libstdc++6 libc6; do
    echo "$depends" | grep -q "$library" || fail "Depends lacks $library"
done

root="$work/root"
dpkg -x "$deb" "$root"
for program in joinform idledrift; do
    for file in usr/bin/$program usr/share/man/man6/$program.6.gz \
        usr/share/applications/$program.desktop \
        usr/share/icons/hicolor/16x16/apps/$program.png \
        usr/share/icons/hicolor/256x256/apps/$program.png; do
        [ -s "$root/$file" ] || fail "$file is not in the package"
    done
    readelf -d "$root/usr/bin/$program" | grep -q "R.*PATH" && fail "$program has a run path"
    if command -v desktop-file-validate > /dev/null; then
        desktop-file-validate "$root/usr/share/applications/$program.desktop" ||
            fail "$program.desktop is not valid"
    fi
    # Every option --help shows is in the man page, so the two cannot drift apart.
    for option in $("$root/usr/bin/$program" --help | grep -o '^  --[a-z-]*'); do
        zcat "$root/usr/share/man/man6/$program.6.gz" | sed 's/\\-/-/g' |
            grep -q -- "^\.BI\? $option\( \|$\)" ||
            fail "the man page of $program lacks $option"
    done
done
for doc in README.md LICENSE THIRD-PARTY copyright docs/joinform-form.png; do
    [ -s "$root/usr/share/doc/zuzad/$doc" ] || fail "$doc is not in the doc folder"
done

mkdir "$work/run"
"$root/usr/bin/joinform" --headless --keys 'Doza{Enter*15}' --dir "$work/run" ||
    fail "joinform from the package ended with $?"
head -2 "$work/run/zuzad!.app" | tr -d '\r' | tail -1 | grep -qx Doza ||
    fail "the application file does not hold the typed handle"
"$root/usr/bin/idledrift" --headless --keys '{wait 1}x' --capture 0.5="$work/snow.png" ||
    fail "idledrift from the package ended with $?"
[ -s "$work/snow.png" ] || fail "idledrift's capture is missing"
# The sound core is a module too, loaded from where the programs are installed once a run is heard.
code=0
"$root/usr/bin/joinform" --headless --time-limit 1 --wav "$work/tune.wav" --dir "$work/run" 2> /dev/null ||
    code=$?
[ $code -eq 124 ] || fail "joinform with --wav from the package ended with $code"
[ "$(stat -c %s "$work/tune.wav")" -gt 90000 ] || fail "joinform's tune is missing from the WAV"
# The window is a module of its own, found from where the programs are installed: without a
# display it is loaded and says so.
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/idledrift" > /dev/null 2> "$work/window.txt" || true
grep -q "no display to open a window on" "$work/window.txt" ||
    { cat "$work/window.txt"; fail "idledrift from the package cannot load its window module"; }
echo "the package installs and runs"
