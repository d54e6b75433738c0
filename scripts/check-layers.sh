#!/usr/bin/env bash
# Fails when a folder includes what lies above it: the core (no widgets) must not reach the
# toolkit, the panels, the device objects (devices/<kind>/page) or the shell; the effect engine is
# plain C++; what every kind shares does not reach one kind; the toolkit, panels and device objects
# must not reach the shell; within the shell, only the main window and its actions reach the
# actions.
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
  for f in "${folders[@]}"; do [ -e "$f" ] && present+=("$f"); done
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

core=(threads device platform virtualbus gadget profile devices/effects devices/common/model
  devices/keyboard/model devices/mouse/model devices/pad/model devices/headset/model
  devices/workers services cli companion)
pages=(devices/common/page devices/keyboard/page devices/mouse/page devices/pad/page devices/headset/page)
shell='app/(shell|devicelist|actions|windows|music)/'
ui_folders="app/|panels/|devices/[a-z]+/page/"
widget_headers='QtWidgets|QtGui|QWidget|QApplication|QGuiApplication|QPainter|QPixmap|QImage|QColor|QFont|QScreen|QWindow|QIcon'

check "${core[@]}" -- "$ui_folders" "the core includes a folder that draws"
check "${core[@]}" -- "$widget_headers" "the core includes the widget toolkit"
check devices/effects -- 'Q' "the effect engine includes Qt"
# Each kind's effect set runs on the light thread as the engine does: plain C++ too.
check devices/mouse/model/MouseEffects.h devices/mouse/model/MouseEffects.cpp \
  devices/pad/model/MousePadEffects.h devices/pad/model/MousePadEffects.cpp \
  devices/headset/model/HeadsetLighting.h devices/headset/model/HeadsetLighting.cpp \
  -- 'Q' "a kind's effect set includes Qt"
# The engine may take the plain lighting-choice record and its own headers, nothing else.
hits=$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' devices/effects 2>/dev/null |
  grep -vE '"(devices/effects/|profile/LightSettings\.h)' || true)
if [ -n "$hits" ]; then
  echo "the effect engine includes more than plain data:" >&2
  echo "$hits" >&2
  failed=1
fi
check devices/common/model -- 'devices/(keyboard|mouse|pad|headset)/' "what every kind shares includes one kind"
check app/toolkit -- "panels/|devices/|$shell" "the toolkit adapter includes what it draws for"
check panels "${pages[@]}" -- "$shell" "a panel or device object includes the shell"
check app/devicelist app/windows app/music -- 'app/(actions/|shell/MainWnd\.h)' \
  "the device list, a window or the music part includes the main window or its actions"

if [ $failed -ne 0 ]; then
  exit 1
fi
echo "layers: no folder includes one above it"
