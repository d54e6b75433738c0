/*
 * Maps a layout class name to a new widget, comparing names with case ignored. The program's own
 * classes are searched first and created directly under the given parent. Names built by loading a
 * sub-layout file are searched next. A name in the class table that has no creator yields null
 * without the sub-layout table being tried, and a name found in neither table yields null.
 */
#include "app/shell/MainControlFactory.h"

#include "app/toolkit/LayoutLoader.h"
#include "devices/headset/page/NorvexVA6533Device.h"
#include "devices/headset/page/Voice6533ControlUI.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"
#include "devices/mouse/page/NorvexMouseDevice.h"
#include "devices/pad/page/NorvexMousePadDevice.h"
#include "panels/AudioRecordUI.h"
#include "panels/CircleProgressUI.h"
#include "panels/DeviceKeyButtonUI.h"
#include "panels/HandImgButtonUI.h"
#include "panels/HandImgSelectButtonUI.h"
#include "panels/KeySetControlUI.h"
#include "panels/LightControlUI.h"
#include "panels/RedioMacroButtonUI.h"
#include "panels/SelectPanelUI.h"

#include <string_view>

namespace ravo {

namespace {

using Creator = QWidget* (*)(QWidget* parent);

// The widget is made without a parent and then placed under `parent`, which owns it when one is
// given.
template <class T>
QWidget* Make(QWidget* parent) {
    auto* control = new T();
    control->setParent(parent);
    return control;
}

// One row of the class table: a layout name and the function that builds it.
struct ClassRow {
    std::string_view name;
    Creator create;  // null: the class is not part of the program yet
};

// Program objects, created directly.
const ClassRow kClasses[] = {
    {"CircleProgress", &Make<CCircleProgressUI>},
    {"SelectPanel", &Make<CSelectPanelUI>},
    {"DeviceKeyButton", &Make<CDeviceKeyButtonUI>},
    {"HandImgButton", &Make<CHandImgButtonUI>},
    {"AudioRecord", &Make<CAudioRecordUI>},
    {"HandImgSelectButton", &Make<CHandImgSelectButtonUI>},
    {"RedioMacroButton", &Make<CRedioMacroButtonUI>},
    {"ComboEditContainerElement", nullptr},
    {"NorvexMousePadDevice", &Make<CNorvexMousePadDevice>},
    {"NorvexVA6533Device", &Make<CNorvexVA6533Device>},
    {"NorvexMouseDevice", &Make<CNorvexMouseDevice>},
    {"NorvexKeyboardDevice", &Make<CNorvexKeyboardDevice>},
    {"DeviceProfile", nullptr},
    {"LightControl", &Make<CLightControlUI>},
    {"MagicControl", &Make<CMagicControlUI>},
    {"Voice6533Control", &Make<CVoice6533ControlUI>},
    {"KeySetControl", &Make<CKeySetControlUI>},
    {"ShootControl", nullptr},
};

// Pairs a layout name with the sub-layout file whose loaded root becomes that control.
struct SubLayoutRow {
    std::string_view name;
    std::string_view layout;
};

// Controls built from a sub-layout file (without the window's callback).
const SubLayoutRow kSubLayouts[] = {
    {"DeviceProfileUI", "XML\\CustomControlXML\\DeviceProfile.xml"},
    {"LightSetControlUI", "XML\\CustomControlXML\\LightControl.xml"},
    {"Voice6533SetControlUI", "XML\\CustomControlXML\\Voice6533Control.xml"},
    {"MagicSetControlUI", "XML\\CustomControlXML\\MagicControl.xml"},
    {"KeySetControlUI", "XML\\CustomControlXML\\KeySetControl.xml"},
    {"MacroSetControlUI", "XML\\CustomControlXML\\MacroControl.xml"},
    {"ShootKeySetControlUI", "XML\\CustomControlXML\\ShootControl.xml"},
    {"VirtualSetControlUI", "XML\\CustomControlXML\\VirtualSet.xml"},
};

// The view's bytes are wrapped with their explicit size, because a string_view need not end in a
// null. With case ignored, "lightcontrol" equals "LightControl".
bool SameName(const CDuiString& a, std::string_view b) {
    return a.GetData().compare(QLatin1String(b.data(), static_cast<qsizetype>(b.size())),
                               Qt::CaseInsensitive) == 0;
}

}  // namespace

QWidget* CreateMainControl(const CDuiString& className, QWidget* parent,
                           const ControlCallback& /*callback*/) {
    // The first match wins, and the class table is searched before the sub-layout table. For
    // example, "LIGHTSETCONTROLUI" finds nothing in the class table and then loads
    // "LightControl.xml" from the second table.
    for (const ClassRow& row : kClasses) {
        if (SameName(className, row.name))
            return row.create ? row.create(parent) : nullptr;
    }
    for (const SubLayoutRow& row : kSubLayouts) {
        if (SameName(className, row.name)) {
            return CLayoutLoader::Load(
                QString::fromLatin1(row.layout.data(), static_cast<qsizetype>(row.layout.size())),
                parent);
        }
    }
    return nullptr;
}

}  // namespace ravo
