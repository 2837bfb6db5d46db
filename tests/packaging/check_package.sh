#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks that an installation puts every
# file where the applications menu, the icon theme and man look for them.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
root="$work/root"
dpkg-deb -x "$deb" "$root"

status=0
expect() {
  if [ -e "$root/$1" ]; then echo "ok: /$1"; else echo "MISSING: /$1"; status=1; fi
}
expect usr/bin/pvconv
expect usr/bin/pvconv-cli
# The drawing code of pvconv-cli render, loaded from beside the program.
expect usr/lib/pvconv/pvconv-picture.so
expect usr/share/applications/pvconv.desktop
for size in 16 32 48 64 128 256; do expect "usr/share/icons/hicolor/${size}x${size}/apps/pvconv.png"; done
expect usr/share/icons/hicolor/scalable/apps/pvconv.svg
expect usr/share/man/man1/pvconv.1.gz
expect usr/share/man/man1/pvconv-cli.1.gz
# The About box sends the user here.
expect usr/share/doc/pvconv/README.md

grep -q '^Categories=.*Graphics' "$root/usr/share/applications/pvconv.desktop" || { echo "desktop entry lacks category Graphics"; status=1; }
grep -q '^Icon=pvconv$' "$root/usr/share/applications/pvconv.desktop" || { echo "desktop entry names another icon"; status=1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/pvconv.desktop" || status=1
fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
case "$depends" in *libwx*) ;; *) echo "Depends lacks the wxWidgets runtime"; status=1;; esac
# cairo is linked by the picture module only, and still a dependency.
case "$depends" in *libcairo2*) ;; *) echo "Depends lacks cairo"; status=1;; esac
case "$depends" in *libc6*) ;; *) echo "Depends lacks libc6"; status=1;; esac

for page in pvconv pvconv-cli; do
  MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>/dev/null | grep -q "^NAME" || {
    echo "man page $page does not render"; status=1; }
done

"$root/usr/bin/pvconv-cli" --help >/dev/null || { echo "installed pvconv-cli does not run"; status=1; }
# The installed program finds its installed picture module.
drawing=$(cd "$(dirname "$0")/../data/render" && pwd)/bridged_paths.dxf
"$root/usr/bin/pvconv-cli" render "$drawing" -o "$work/picture.png" >/dev/null &&
  [ -s "$work/picture.png" ] || { echo "installed pvconv-cli does not render"; status=1; }
exit $status
