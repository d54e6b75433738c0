#!/usr/bin/env bash
# install-test.sh BUILD_DIR (under dbus-run-session): installs the build into a temporary prefix, validates the launcher
# and the AppStream description, and starts the installed program under Xvfb with the virtual
# keyboard until its window is on the screen. The installed program must find its files under
# <prefix>/share/ravo-tkl-rgb from its own location: nothing of the build tree is beside it.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ravo-install.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
  cat "$scratch/install.log" >&2
  fail "cmake --install"
}
for f in bin/ravo-tkl-rgb bin/ravo-tkl-cli share/ravo-tkl-rgb/skin/res.xml \
         share/ravo-tkl-rgb/DefaultData/default_light.json \
         lib/udev/rules.d/60-ravo-tkl-rgb.rules share/applications/org.ravo.TklRgb.desktop \
         share/icons/hicolor/scalable/apps/org.ravo.TklRgb.svg \
         share/icons/hicolor/48x48/apps/org.ravo.TklRgb.png \
         share/icons/hicolor/256x256/apps/org.ravo.TklRgb.png \
         share/metainfo/org.ravo.TklRgb.metainfo.xml; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
# The fonts are links into the font packages; each one present here must lead somewhere.
for font in "$prefix"/share/ravo-tkl-rgb/Font/*; do
  [ ! -L "$font" ] || [ -e "$font" ] || [ ! -e "$(readlink "$font")" ] || fail "broken font $font"
done
grep -q '^Icon=org.ravo.TklRgb$' "$prefix/share/applications/org.ravo.TklRgb.desktop" ||
  fail "launcher names another icon"

desktop-file-validate "$prefix/share/applications/org.ravo.TklRgb.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.ravo.TklRgb.metainfo.xml"

# The installed command-line tool reads the installed lighting presets.
"$prefix/bin/ravo-tkl-cli" light modes >"$scratch/modes.txt" 2>&1 ||
  { cat "$scratch/modes.txt" >&2; fail "installed ravo-tkl-cli light modes"; }
bash "$(dirname "$0")/window-appears.sh" "$prefix/bin/ravo-tkl-rgb"
