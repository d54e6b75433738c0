/*
 * Turns raw power status bytes into what the indicator shows. At most six bytes are copied into a
 * zeroed buffer, so a shorter status reads as zeros. Byte 1 selects one of three charge images,
 * and any other value leaves the image empty. Only device type 3 adds the phone part, which comes
 * from byte 5.
 */
#include "app/devicelist/PowerStatusView.h"

#include <array>

namespace ravo {

PowerStatusView MakePowerStatusView(std::span<const uint8_t> status, int deviceType) {
    std::array<uint8_t, 6> b{};
    for (size_t i = 0; i < b.size() && i < status.size(); ++i)
        b[i] = status[i];
    PowerStatusView v;
    // For example, a level of 80 gives progress 20 and the text "80%".
    v.progress = 100 - b[0];
    v.valueText = QString::asprintf("%d%s", b[0], "%");
    v.wireless = b[3] != 0;
    switch (b[1]) {
        case 0:
            v.statusImage = "file='power/powered.png'";
            break;
        case 1:
            v.statusImage = "file='power/powering.png'";
            break;
        case 2:
            v.statusImage = "file='power/power.png'";
            break;
        default:
            break;
    }
    if (deviceType == 3) {
        v.hasPhone = true;
        switch (b[5]) {
            case 1:
                v.phoneText = "Phone_type_iphone";
                break;
            case 2:
                v.phoneText = "Phone_type_samsung";
                break;
            case 3:
                v.phoneText = "Phone_type_other";
                break;
            default:
                // Any phone code other than 1 to 3, including a missing byte 5, reads as no
                // device.
                v.phoneText = "Phone_type_no_device";
                break;
        }
        // For example, code 3 gives "file='power/Phone_type_other.png'".
        v.phoneImage = "file='power/" + v.phoneText + ".png'";
    }
    return v;
}

}  // namespace ravo
