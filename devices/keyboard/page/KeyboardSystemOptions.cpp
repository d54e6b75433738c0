// The keyboard's options on the system page: polling rate, key repeat, Windows-key lock, WASD
// swap and 6-key rollover.
#include "app/toolkit/ControlOps.h"
#include "devices/common/model/LightRecord.h"
#include "devices/keyboard/page/NorvexKeyboardDevice.h"

#include <algorithm>

namespace ravo {

namespace {

// The shipped profile's key repeat.
constexpr uint16_t kDefaultRepeat = 0;
constexpr uint16_t kDefaultRepeatDelay = 1;

}  // namespace

int CNorvexKeyboardDevice::ApplySystemOptions() {
    SystemStageWords words = m_system;
    system_stage::SetLow(words, 0, static_cast<uint16_t>(std::max(GetRepeatRate(), 0)));
    system_stage::SetHigh(words, 0, static_cast<uint16_t>(std::max(GetRepeatDelayOption(), 0)));
    system_stage::SetLow(words, 1, static_cast<uint16_t>(GetKey6()));
    system_stage::SetHigh(words, 1, static_cast<uint16_t>(std::max(GetPollingRateOption(), 0)));
    system_stage::SetLow(words, 2, static_cast<uint16_t>(GetWasd()));
    system_stage::SetHigh(words, 2, static_cast<uint16_t>(GetWinLock()));
    m_system = words;
    m_profile.SetSystemStages(words);
    if (!SaveProfile()) {
        return 0;
    }
    return WriteLightRecord(0, 0, 0, 0, 0);
}

int CNorvexKeyboardDevice::ResetKeyRepeat() {
    SetRepeatRate(kDefaultRepeat);
    SetRepeatDelayOption(kDefaultRepeatDelay);
    ClearRepeatInput();
    return ApplySystemOptions();
}

}  // namespace ravo
