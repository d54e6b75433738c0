#include "devices/objects/NorvexMouseDevice.h"

namespace ravo {

// Without a colour picker window the stage keeps its colour.
bool CNorvexMouseDevice::PickDpiColour(int stage) {
    (void)stage;
    return false;
}

}  // namespace ravo
