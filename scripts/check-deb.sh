#!/usr/bin/env bash
# check-deb.sh [BUILD_DIR]: makes the Debian package with CPack, checks its contents, and (as
# root, when the package is not installed already) installs it with apt-get, starts both
# installed programs, and removes it again, leaving nothing behind.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
here=$PWD
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ravo-deb.XXXXXX")
installed=0
apt_opts=(-y -qq -o DPkg::Lock::Timeout=120)
cleanup() {
  if [ "$installed" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge "${apt_opts[@]}" ravo-tkl-rgb >/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log") ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$scratch"/ravo-tkl-rgb_*.deb)
dpkg-deb -c "$deb" >"$scratch/contents"
for f in ./usr/bin/ravo-tkl-rgb ./usr/bin/ravo-tkl-cli ./usr/bin/ravo-tkl-audio ./usr/lib/udev/rules.d/60-ravo-tkl-rgb.rules \
         ./usr/share/applications/org.ravo.TklRgb.desktop ./usr/share/ravo-tkl-rgb/skin/res.xml \
         ./usr/share/metainfo/org.ravo.TklRgb.metainfo.xml; do
  grep -q " $f\( \|$\)" "$scratch/contents" || fail "$f is not in the package"
done
echo "package: $(basename "$deb"), depends: $(dpkg-deb -f "$deb" Depends)"

if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
  echo "not root: the package is not installed"
  exit 0
fi
if dpkg-query -W -f='${Status}' ravo-tkl-rgb 2>/dev/null | grep -q "install ok installed"; then
  echo "ravo-tkl-rgb is installed on this machine already: left alone"
  exit 0
fi
cp "$deb" "$scratch/package.deb"
chmod 755 "$scratch"
chmod 644 "$scratch/package.deb"
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install "${apt_opts[@]}" --no-install-recommends \
  "$scratch/package.deb" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get install"; }
/usr/bin/ravo-tkl-cli --virtual keyboard list >/dev/null
/usr/bin/ravo-tkl-audio --help >/dev/null || fail "ravo-tkl-audio --help"
dbus-run-session -- bash "$here/tests/packaging/window-appears.sh" /usr/bin/ravo-tkl-rgb
DEBIAN_FRONTEND=noninteractive apt-get remove --purge "${apt_opts[@]}" ravo-tkl-rgb >/dev/null
installed=0
for f in /usr/bin/ravo-tkl-rgb /usr/bin/ravo-tkl-audio /usr/share/ravo-tkl-rgb /usr/lib/udev/rules.d/60-ravo-tkl-rgb.rules; do
  [ ! -e "$f" ] || fail "$f is left after the package was removed"
done
echo "the package installed, ran and was removed cleanly"
