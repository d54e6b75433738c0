#!/usr/bin/env bash
# The layer check passes on the tree and fails on each planted violation, one rule at a time.
#   check-layers-selftest.sh SOURCE_ROOT
set -euo pipefail
src=$1
check=$src/scripts/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

folders=(threads device platform virtualbus gadget profile devices app panels cli companion)
fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  for f in "${folders[@]}"; do cp -r "$src/$f" "$work/tree/"; done
}

fresh_copy
bash "$check" "$work/tree" >/dev/null

# file | line planted at its top
plants=(
  'device/protocol/CommandLink.cpp|#include "panels/DeviceKeyButtonUI.h"'
  'devices/keyboard/model/KeyboardFrame.cpp|#include "devices/common/page/NorvexUSBDevice.h"'
  'profile/JsonFiles.cpp|#include <QWidget>'
  'devices/workers/LightThread.cpp|#include <QtGui/QImage>'
  'cli/main.cpp|#include "app/toolkit/ControlOps.h"'
  'companion/AudioCompanion.cpp|#include <QWidget>'
  'devices/effects/EffectEngine.cpp|#include <QString>'
  'devices/effects/EffectEngine.cpp|#include "devices/common/model/LightRecord.h"'
  'app/toolkit/ControlOps.cpp|#include "panels/KeyMapControls.h"'
  'panels/KeyMapControls.cpp|#include "app/shell/MainWnd.h"'
  'devices/common/page/NorvexUSBDevice.cpp|#include "app/devicelist/DeviceList.h"'
  'gadget/main.cpp|#include "devices/keyboard/page/NorvexKeyboardDevice.h"'
  'devices/mouse/model/MouseSettings.cpp|#include "devices/mouse/page/NorvexMouseDevice.h"'
  'devices/headset/model/HeadsetLighting.cpp|#include <QPainter>'
  'devices/common/model/LightChoice.cpp|#include "devices/keyboard/model/KeyboardFrame.h"'
  'devices/headset/page/HeadsetAudio.cpp|#include "app/actions/HeadsetActions.h"'
  'app/windows/SetWnd.cpp|#include "app/shell/MainWnd.h"'
  'app/music/MusicWnd.cpp|#include "app/actions/LightingActions.h"'
)
missed=0
for plant in "${plants[@]}"; do
  file=${plant%%|*}
  line=${plant#*|}
  fresh_copy
  { echo "$line"; cat "$work/tree/$file"; } >"$work/planted" && mv "$work/planted" "$work/tree/$file"
  if bash "$check" "$work/tree" >/dev/null 2>&1; then
    echo "not caught: $line in $file" >&2
    missed=1
  fi
done
exit $missed
