/*
 * Maps a device's type and sub-type to a file-name stem, then expands that stem into the selector
 * item's four image paths and its name text key. For example, the stem "ms_device" gives
 * "common/device_ico/ms_device_normal.png" and the key "ms_device_name_text".
 */
#include "app/devicelist/DeviceIcons.h"

namespace ravo {

DeviceIcons IconsForStem(const QString& stem) {
    const QString base = "common/device_ico/" + stem;
    return {base + "_synchro_selected.png", base + "_synchro_normal.png", base + "_selected.png",
            base + "_normal.png", stem + "_name_text"};
}

std::optional<DeviceIcons> IconsForDevice(int type, int subType) {
    switch (type) {
        case 1:
            return IconsForStem("kb_device");
        case 2:
            return IconsForStem("ms_device");
        case 3:
            // Only mouse-pad sub-types 0 and 1 have icons; any other sub-type gives no result
            // rather than the unknown-device icons.
            if (subType == 0)
                return IconsForStem("hard_mp_device");
            if (subType == 1)
                return IconsForStem("soft_mp_device");
            return std::nullopt;
        case 4:
        case 7:
            return IconsForStem("hd_device");
        case 5:
            return IconsForStem("hub_device");
        default:
            return IconsForStem("unknow_device");
    }
}

}  // namespace ravo
