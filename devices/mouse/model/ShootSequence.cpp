/*
 * Sends a built shooting image to the mouse: after the size and online checks it reads the device
 * information, opens a settings session, sends the image as block data and always closes the
 * session once it is open.
 */
#include "devices/mouse/model/ShootSequence.h"

#include "device/protocol/KeyboardCommands.h"

namespace ravo::mouse {

int32_t WriteShootImage(CommandLink& link, std::span<const uint8_t> image) {
    if (image.empty() || image.size() > 0xFFFF || !link.IsOpen())
        return kCommandNoAnswer;
    if (!QueryOnline(link))
        return kCommandOffline;
    uint8_t info[keyboard::kDeviceInfoLength] = {};
    int32_t r = ReadDeviceInfo(link, info);
    if (r != kCommandOk)
        return r;
    r = BeginSettings(link);
    if (r != kCommandOk)
        return r;
    r = WriteBlock56(link, image);
    // End is sent even when the block write failed, and the write's failure takes precedence over
    // End's result.
    const int32_t end = EndSettings(link, 1);
    return r != kCommandOk ? r : end;
}

}  // namespace ravo::mouse
