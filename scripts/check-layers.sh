#!/usr/bin/env bash
# Fails when a folder includes what lies above it: the core (no widgets) must not reach the
# toolkit, the panels, the device objects or the shell; the effect engine is plain C++; the
# toolkit, panels and device objects must not reach the shell.
#   scripts/check-layers.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

failed=0
# check FOLDERS... -- PATTERN REASON: every #include line under FOLDERS matching PATTERN fails.
check() {
  local folders=()
  while [ "$1" != "--" ]; do folders+=("$1"); shift; done
  shift
  local pattern=$1 reason=$2 present=()
  for f in "${folders[@]}"; do [ -d "$f" ] && present+=("$f"); done
  [ ${#present[@]} -eq 0 ] && return 0
  local hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" \
    "${present[@]}" || true)
  if [ -n "$hits" ]; then
    echo "$reason:" >&2
    echo "$hits" >&2
    failed=1
  fi
}

core=(threads device platform virtualbus profile devices/effects devices/keyboard devices/workers services cli audio)
ui_folders='app/|panels/|devices/objects/'
widget_headers='QtWidgets|QtGui|QWidget|QApplication|QGuiApplication|QPainter|QPixmap|QImage|QColor|QFont|QScreen|QWindow|QIcon'

check "${core[@]}" -- "$ui_folders" "the core includes a folder that draws"
check "${core[@]}" -- "$widget_headers" "the core includes the widget toolkit"
check devices/effects -- 'Q' "the effect engine includes Qt"
# The engine may take the plain lighting-choice record and its own headers, nothing else.
hits=$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' devices/effects 2>/dev/null |
  grep -vE '"(devices/effects/|profile/LightSettings\.h)' || true)
if [ -n "$hits" ]; then
  echo "the effect engine includes more than plain data:" >&2
  echo "$hits" >&2
  failed=1
fi
check app/toolkit -- 'panels/|devices/|app/[A-Za-z]+\.h' "the toolkit adapter includes what it draws for"
check panels devices/objects -- 'app/[A-Za-z]+\.h' "a panel or device object includes the shell"

if [ $failed -ne 0 ]; then
  exit 1
fi
echo "layers: no folder includes one above it"
